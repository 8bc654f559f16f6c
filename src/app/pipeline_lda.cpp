// The Gibbs LDA step: the cleaned corpus's bags of words through the engine
// library; Phi and Theta as the model tabs store them, and the top words.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "app/pipeline_run.h"
#include "app/pipeline_steps.h"
#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus_tools/word_map_index.h"
#include "models/gibbs_engine_binding.h"
#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/notify.h"
#include "results/fg_stream_data.h"

namespace vardex {
namespace fs = std::filesystem;

// Fits Gibbs LDA to the cleaned corpus and stores the model. Word identifiers become positions in
// the word map, which are also the column numbers of Phi, so one order links the engine's input,
// the top words and the files. The engine runs on a worker thread and hands over Theta and Phi
// through the message handler, while this thread polls a shared iteration counter for the
// progress. Only after the join are the matrices read, to fill the topic lists, the two column
// data files, topics.txt and the report.
bool PipelineLda(PipelineRun& run) {
  // The model data: every document's words as word-map positions.
  std::vector<std::vector<int32_t>> docs;
  std::vector<std::string> origTexts;
  std::vector<std::string> metaBlocks;
  try {
    TBinaryDoc doc(run.clean.string(), false);
    const int B = doc.GetLDADocumentsBinaryCount();
    if (B == 0) return run.Fail("the corpus " + run.clean.string() + " has no bag-of-words section");
    docs.resize(static_cast<size_t>(B));
    std::vector<uint32_t> ids;
    std::vector<std::pair<int, std::vector<uint32_t>>> raw;
    for (int i = 0; i < B; ++i) {
      int docid = 0, size = 0;
      const bool ok = i == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
      if (!ok || size < 0) return run.Fail("cannot read bag-of-words record " + std::to_string(i));
      ids.resize(static_cast<size_t>(size));
      // A record of size 0 is valid and skips the read, where the data pointer of an empty vector
      // may be null.
      if (size > 0 && !doc.GetLDADocumentBinary(ids.data(), size))
        return run.Fail("cannot read bag-of-words record " + std::to_string(i));
      // The number indexes docs below, so it must lie in 0 to B - 1. A document without a record
      // stays empty.
      if (docid < 0 || docid >= B) return run.Fail("bag-of-words record " + std::to_string(i) + " has a bad document number");
      raw.emplace_back(docid, ids);
    }
    if (!ReadWordMap(doc, run.wordMap)) return run.Fail("cannot read the word map of " + run.clean.string());
    WordMapIndex index(run.wordMap);
    for (auto& [docid, list] : raw) {
      auto& words = docs[static_cast<size_t>(docid)];
      words.reserve(list.size());
      for (uint32_t id : list) {
        // A negative position means the identifier is not in the word map. The word is dropped,
        // which may leave the document empty.
        const int32_t p = index.Find(id);
        if (p >= 0) words.push_back(p);
      }
    }
    origTexts.resize(docs.size());
    metaBlocks.resize(docs.size());
    for (size_t d = 0; d < docs.size(); ++d) doc.GetOrigDocument(static_cast<int>(d), origTexts[d], metaBlocks[d]);
  } catch (const std::exception& e) {
    return run.Fail(e.what());
  }
  const int M = static_cast<int>(docs.size());
  const int V = static_cast<int>(run.wordMap.size());
  const int K = run.o.topics;
  if (V == 0) return run.Fail("the vocabulary is empty after the stop words were removed");
  run.r.ldaDocuments = M;
  run.r.ldaVocabulary = V;

  TGibbsEngineBinding engine;
  const int status = run.o.engineFile.empty() ? engine.Load() : engine.Load(run.o.engineFile);
  if (status != kGibbsEngineBound)
    return run.Fail("the Gibbs LDA engine could not be loaded: " + TGibbsEngineBinding::LoadWarningText(status) +
                (engine.LoadError().empty() ? "" : " (" + engine.LoadError() + ")"));
  if (!engine.SetSeed(run.o.seed)) run.Note("the engine takes no seed; the topics will differ from run to run");

  std::vector<int32_t> lengths(docs.size());
  std::vector<const int32_t*> rows(docs.size());
  static const int32_t kNoWord = 0;
  for (size_t d = 0; d < docs.size(); ++d) {
    lengths[d] = static_cast<int32_t>(docs[d].size());
    // An empty document points at a dummy word with length 0, since data() of an empty vector may
    // be null. The other rows point into docs, so docs must stay unchanged until the worker is
    // joined.
    rows[d] = docs[d].empty() ? &kNoWord : docs[d].data();
  }
  // Phi is K rows of V, Theta M rows of K. The cast makes each product a size_t before it can
  // overflow an int.
  std::vector<double> phi(static_cast<size_t>(K) * V), theta(static_cast<size_t>(M) * K);
  std::atomic<int> lastIter{0};
  bool gotPhi = false, gotTheta = false;
  MessageQueue queue([&](const Message& m) -> intptr_t {
    if (m.msg != WM_LDADATAREADY) return 0;
    // wParam packs two numbers: the low byte says which matrix came, the rest is the iteration.
    // For example, 25602 is 100 * 256 + 2, so Phi at iteration 100.
    const int kind = static_cast<int>(m.wParam & 0xFF);
    const int iter = static_cast<int>(m.wParam >> 8);
    auto* const* data = reinterpret_cast<const double* const*>(m.lParam);
    // Every delivery overwrites the one before, so the last snapshot is what remains. The rows are
    // copied here, so the engine's pointers are not used after the handler returns.
    if (kind == 1) {
      for (int d = 0; d < M; ++d) std::copy(data[d], data[d] + K, theta.begin() + static_cast<ptrdiff_t>(d) * K);
      gotTheta = true;
    } else if (kind == 2) {
      for (int k = 0; k < K; ++k) std::copy(data[k], data[k] + V, phi.begin() + static_cast<ptrdiff_t>(k) * V);
      gotPhi = true;
    }
    lastIter = iter;
    return 0;
  });
  const int threads = run.o.threads > 0 ? run.o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 1000 iterations give a step of 50; fewer than 20 would give 0, which the max lifts to 1.
  const int savestep = std::max(1, run.o.iters / 20);
  std::atomic<bool> finished{false};
  int32_t rc = 0;
  std::thread worker([&] {
    rc = engine.Calc(queue.Target(), nullptr, threads, run.o.alpha, run.o.beta, K, run.o.iters, savestep, run.o.topWords, M, V,
                     lengths.data(), rows.data(), 0, nullptr, 0, 1);
    finished = true;
  });
  while (!finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run.Progress(100 * lastIter / run.o.iters);
  }
  // rc is a plain variable written by the worker, so it is read only after the join.
  worker.join();
  // A code of 0 is not enough: without both deliveries a matrix would still hold its initial
  // zeros.
  if (rc != 0 || !gotPhi || !gotTheta)
    return run.Fail("the Gibbs LDA engine ended with code " + std::to_string(rc) +
                (rc == 2 ? " (arguments rejected)" : rc == 3 ? " (out of memory)" : ""));
  run.r.ldaIterations = lastIter;

  // Top words of every topic.
  run.r.topics.assign(static_cast<size_t>(K), {});
  std::vector<int> order(static_cast<size_t>(V));
  for (int k = 0; k < K; ++k) {
    std::iota(order.begin(), order.end(), 0);
    const double* row = phi.data() + static_cast<ptrdiff_t>(k) * V;
    const int n = std::min(run.o.topWords, V);
    // Only the first n places are sorted. Equal probabilities go to the lower word-map position,
    // so the same Phi gives the same list.
    std::partial_sort(order.begin(), order.begin() + n, order.end(), [&](int a, int b) {
      return row[a] != row[b] ? row[a] > row[b] : a < b;
    });
    for (int i = 0; i < n; ++i)
      run.r.topics[static_cast<size_t>(k)].push_back(
          {Cp1251ToUtf8(GetWordText(run.wordMap[static_cast<size_t>(order[static_cast<size_t>(i)])])),
           row[order[static_cast<size_t>(i)]]});
  }

  // Phi and Theta as the model tabs store them.
  const fs::path phiFile = fs::path(run.clean).replace_extension("").string() + "_phi.bin";
  const fs::path thetaFile = fs::path(run.clean).replace_extension("").string() + "_theta.bin";
  {
    TFGStreamData fg;
    bool ok = fg.CreateNewDataFile(phiFile.string(), K + 1, V) && fg.ColumnAdd(fgcText, 64, "Col_Word", "Word");
    for (int k = 1; ok && k <= K; ++k)
      ok = fg.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(k), "Topic " + std::to_string(k));
    for (int w = 0; ok && w < V; ++w) ok = fg.WriteText(0, w, GetWordText(run.wordMap[static_cast<size_t>(w)]));
    std::vector<float> col(static_cast<size_t>(V));
    for (int k = 0; ok && k < K; ++k) {
      // A Phi row becomes a file column, narrowed to float. Column 0 holds the words, so topic k
      // goes to column k + 1.
      for (int w = 0; w < V; ++w) col[static_cast<size_t>(w)] = static_cast<float>(phi[static_cast<size_t>(k) * V + w]);
      ok = fg.WriteColumnFloat(k + 1, 0, col.data(), col.size());
    }
    if (!ok) return run.Fail("cannot write the Phi file " + phiFile.string());
  }
  run.AddFile(phiFile, "Phi: topic-word probabilities (column data file)");
  {
    TFGStreamData fg;
    // 23 columns come before the topics: ID, text, nick and 20 fields. Documents start at row 1,
    // hence M + 1 rows.
    bool ok = fg.CreateNewDataFile(thetaFile.string(), K + 23, M + 1) && fg.ColumnAdd(fgcText, 16, "Col_DocID", "ID") &&
              fg.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text") && fg.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
    for (int n = 1; ok && n <= 20; ++n)
      ok = fg.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(n), "Field " + std::to_string(n));
    for (int k = 1; ok && k <= K; ++k)
      ok = fg.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(k), "Topic " + std::to_string(k));
    for (int d = 0; ok && d < M; ++d) {
      const auto& orig = origTexts[static_cast<size_t>(d)];
      const auto& meta = metaBlocks[static_cast<size_t>(d)];
      ok = fg.WriteText(0, d + 1, std::to_string(d + 1)) && fg.WriteText(1, d + 1, orig.substr(0, 50));
      // Field 0 goes to column 2 (Col_Nick), fields 1 to 20 to columns 3 to 22. Without a metadata
      // block these cells are not written.
      for (int f = 0; ok && f <= 20 && !meta.empty(); ++f)
        ok = fg.WriteText(2 + f, d + 1, GetMetaField(meta.data(), static_cast<int>(meta.size()), f));
    }
    std::vector<float> col(static_cast<size_t>(M) + 1);
    for (int k = 0; ok && k < K; ++k) {
      // Theta is stored by document, so a topic's column is gathered with stride K: with K = 10,
      // document 2 and topic 3 come from theta[23] and go to row 3 of column 26.
      for (int d = 0; d < M; ++d) col[static_cast<size_t>(d) + 1] = static_cast<float>(theta[static_cast<size_t>(d) * K + k]);
      // Row 0 belongs to no document; in the topic columns it takes the last document's value.
      col[0] = M > 0 ? col[static_cast<size_t>(M)] : 0.0f;
      ok = fg.WriteColumnFloat(23 + k, 0, col.data(), col.size());
    }
    if (!ok) return run.Fail("cannot write the Theta file " + thetaFile.string());
  }
  run.AddFile(thetaFile, "Theta: document-topic probabilities (column data file)");

  const fs::path topicsFile = run.Out("topics.txt");
  std::ofstream t(topicsFile, std::ios::binary);
  for (size_t k = 0; k < run.r.topics.size() && t; ++k) {
    t << "Topic " << (k + 1) << ":";
    for (const auto& w : run.r.topics[k]) t << " " << w.word;
    t << "\n";
  }
  t.close();
  // The stream keeps its error state, so this one test after close covers a failed open, write or
  // flush.
  if (!t) return run.Fail("cannot write " + topicsFile.string());
  run.AddFile(topicsFile, "top words of every LDA topic (UTF-8)");

  std::ostringstream head;
  head << "Gibbs LDA: " << run.r.topics.size() << " topics, " << run.r.ldaIterations << " iterations, seed " << run.o.seed
       << ", alpha " << run.o.alpha << ", beta " << run.o.beta << ", " << run.r.ldaDocuments << " documents, "
       << run.r.ldaVocabulary << " words";
  run.Report(head.str());
  char buf[32];
  for (size_t k = 0; k < run.r.topics.size(); ++k) {
    std::snprintf(buf, sizeof buf, "  Topic %2zu:", k + 1);
    std::string line = buf;
    for (const auto& w : run.r.topics[k]) line += " " + w.word;
    run.Report(line);
  }
  return true;
}

}  // namespace vardex
