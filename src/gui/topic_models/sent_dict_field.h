// The field "Sentiment dict:" (ldaSentDictFe, with its browse button) of the
// Gibbs LDA tab: it names the binary sentiment dictionary the sentiment views
// of the result windows use (TMainFrm::m_SentDicFileName follows its text).
// The dictionary itself is built on the lemmatization tab (sent_dict_group.h).
#pragma once

namespace vardex {

class TMainFrm;

// Puts the field below the calculation parameters (gldaCalcParamsGb) of the
// Gibbs LDA tab, which must exist (TGibbsLdaPage builds it).
void AddSentDictField(TMainFrm& frm);

}  // namespace vardex
