/*
 * Builds a self-contained web page from a topic model and its overview, and writes it to a file.
 * The C++ side draws the map and the topic list as fixed markup and embeds the words and
 * probabilities as JSON; the script in the page then ranks the words and draws the bars for the
 * chosen topic and lambda. Map circles, list rows and JSON topics are matched by position alone,
 * so all three must be written in the same topic order.
 */
#include "analysis/topic_overview_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "platform/atomic_output.h"

namespace vardex {
namespace {

// JSON has no notation for infinity or NaN, and one such value would make JSON.parse reject the
// whole data block, so these become 0.
std::string Num(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A JSON string that is also safe inside a <script> element.
std::string Js(const std::string& s) {
  // Escaping '<' keeps a label containing "</script>" from ending the data element early;
  // JSON.parse turns the escape back into the character. The bytes are read as unsigned because
  // UTF-8 bytes from 0x80 up could otherwise be negative and be taken for control characters.
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// For text placed in the markup: title, description and labels. Text inside the JSON block goes
// through Js instead, because a script element does not decode entities.
std::string Html(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

constexpr char kStyle[] = R"(
body{font-family:sans-serif;margin:16px;color:#222}
h1{font-size:20px;margin:0 0 4px}
#desc{color:#666;font-size:13px;margin-bottom:12px}
#main{display:flex;gap:24px;align-items:flex-start;flex-wrap:wrap}
#map{border:1px solid #ccc;background:#fafafa}
#map circle{fill:#8fb8de;fill-opacity:.55;stroke:#2b6ca3;cursor:pointer}
#map circle.sel{fill:#d9534f;stroke:#8b1e1a}
#map text{font-size:12px;text-anchor:middle;dominant-baseline:central;pointer-events:none}
#side{min-width:420px}
#controls{margin-bottom:8px}
#bars .bar{display:flex;align-items:center;font-size:13px;height:20px}
#bars .word{width:140px;text-align:right;padding-right:6px;white-space:nowrap;overflow:hidden}
#bars .track{position:relative;width:300px;height:14px}
#bars .all{position:absolute;left:0;top:0;height:14px;background:#c9d7e6}
#bars .topic{position:absolute;left:0;top:0;height:14px;background:#d9534f}
table{border-collapse:collapse;font-size:13px;margin-top:16px}
td,th{border:1px solid #ddd;padding:2px 8px;text-align:left}
tr.sel{background:#fde2e1}
tr{cursor:pointer}
)";

// Each word is [text, p(w|k), p(w), index]. The ranking repeats the C++ rule: relevance to 10
// digits, then p(w|k), then the lower index. At lambda 0.6, 0.02 and 0.005 give 0.6 * ln 0.02 +
// 0.4 * ln 4, about -1.79. The longest bar is 300 px: with 10000 tokens and a share of 0.2 that
// word has 50 tokens, 40 of them in the topic, so 300 and 240 px. A lambda from the address goes
// through the slider, which limits it to its range, and the event is sent by hand because setting
// a value in script fires none.
constexpr char kScript[] = R"(
var D=JSON.parse(document.getElementById('data').textContent);
var sel=0,lambda=D.lambda;
function relevance(w){var r=lambda*Math.log(w[1])+(1-lambda)*Math.log(w[1]/w[2]);return Number(r.toPrecision(10));}
function ranked(k){
  var c=D.topics[k].words.slice();
  c.sort(function(a,b){var ra=relevance(a),rb=relevance(b);if(ra!==rb)return rb-ra;if(a[1]!==b[1])return b[1]-a[1];return a[3]-b[3];});
  return c.slice(0,D.topWords);
}
function drawBars(){
  var box=document.getElementById('bars');box.innerHTML='';
  var words=ranked(sel),max=0;
  words.forEach(function(w){max=Math.max(max,w[2]*D.tokens);});
  words.forEach(function(w){
    var all=w[2]*D.tokens,inTopic=w[1]*D.topics[sel].share*D.tokens;
    var row=document.createElement('div');row.className='bar';
    var label=document.createElement('span');label.className='word';label.textContent=w[0];
    var track=document.createElement('span');track.className='track';
    var a=document.createElement('span');a.className='all';a.style.width=(max>0?300*all/max:0)+'px';
    var t=document.createElement('span');t.className='topic';t.style.width=(max>0?300*Math.min(inTopic,all)/max:0)+'px';
    track.appendChild(a);track.appendChild(t);row.appendChild(label);row.appendChild(track);
    row.title=w[0]+': p(w|k) '+w[1].toPrecision(4)+', p(w) '+w[2].toPrecision(4);
    box.appendChild(row);
  });
  document.getElementById('barsTitle').textContent='Topic '+(sel+1)+(D.topics[sel].label?' \u2014 '+D.topics[sel].label:'')+
    ': most relevant words (\u03bb = '+lambda.toFixed(2)+')';
}
function select(k){
  sel=k;
  document.querySelectorAll('#map circle').forEach(function(c,i){c.setAttribute('class',i===k?'sel':'');});
  document.querySelectorAll('#list tr.topic').forEach(function(r,i){r.className=i===k?'topic sel':'topic';});
  drawBars();
}
var slider=document.getElementById('lambda');
slider.addEventListener('input',function(){lambda=Number(slider.value);document.getElementById('lambdaValue').textContent=lambda.toFixed(2);drawBars();});
document.querySelectorAll('#map circle').forEach(function(c,i){c.addEventListener('click',function(){select(i);});});
document.querySelectorAll('#list tr.topic').forEach(function(r,i){r.addEventListener('click',function(){select(i);});});
var h={};location.hash.replace(/^#/,'').split('&').forEach(function(p){var kv=p.split('=');if(kv.length===2)h[kv[0]]=kv[1];});
if(h.topic){var k=parseInt(h.topic,10)-1;if(k>=0&&k<D.topics.length)sel=k;}
select(sel);
if(h.lambda!==undefined){slider.value=h.lambda;slider.dispatchEvent(new Event('input'));}
)";

}  // namespace

std::string TopicOverviewHtml(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                              const TopicOverviewHtmlOptions& options) {
  const int K = m.K;
  // The words a topic can show at any slider position (steps of 0.01).
  std::vector<std::set<int>> candidates(static_cast<size_t>(K));
  // The page can rank just the words it was given, so the top lists of all 101 slider positions
  // are merged here. If the slider's step in the markup changes, this loop must change with it.
  // The set drops repeats and keeps the words in index order.
  for (int k = 0; k < K; ++k)
    for (int step = 0; step <= 100; ++step)
      for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, step / 100.0, options.topWords))
        candidates[static_cast<size_t>(k)].insert(w.word);

  // An unknown token count (0) is sent as 1. Both bars of a word scale with it, so their
  // proportions hold, while 0 would give every bar zero width.
  std::string data = "{\"lambda\":" + Num(options.lambda) + ",\"topWords\":" + std::to_string(options.topWords) +
                     ",\"tokens\":" + std::to_string(std::max<long long>(m.tokens, 1)) + ",\"topics\":[";
  for (int k = 0; k < K; ++k) {
    data += k ? "," : "";
    data += "{\"share\":" + Num(m.shares[static_cast<size_t>(k)]) +
            ",\"label\":" + Js(static_cast<size_t>(k) < labels.size() ? labels[static_cast<size_t>(k)] : "") +
            ",\"words\":[";
    bool first = true;
    for (int w : candidates[static_cast<size_t>(k)]) {
      data += first ? "" : ",";
      first = false;
      // The order of these four values is fixed by the script, which reads them as w[0] to w[3];
      // the index is there to settle ties.
      data += "[" + Js(m.words[static_cast<size_t>(w)]) + "," + Num(m.Row(k)[w]) + "," +
              Num(o.wordProb[static_cast<size_t>(w)]) + "," + std::to_string(w) + "]";
    }
    data += "]}";
  }
  data += "]}";

  // The map: coordinates scaled into the picture, circle area = share.
  const double W = 520, H = 440, pad = 60;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int k = 0; k < K; ++k) {
    const double x = o.x[static_cast<size_t>(k)], y = o.y[static_cast<size_t>(k)];
    // The first topic sets the bounds; starting from 0 would stretch the range to include the
    // origin even when no topic lies near it.
    minX = k ? std::min(minX, x) : x;
    maxX = k ? std::max(maxX, x) : x;
    minY = k ? std::min(minY, y) : y;
    maxY = k ? std::max(maxY, y) : y;
  }
  // A single topic, or topics that share a coordinate, would mean dividing by zero; a span of 1
  // puts them at the margin instead.
  const double spanX = maxX - minX > 1e-12 ? maxX - minX : 1, spanY = maxY - minY > 1e-12 ? maxY - minY : 1;
  std::string svg = "<svg id=\"map\" width=\"" + Num(W) + "\" height=\"" + Num(H) + "\" viewBox=\"0 0 " + Num(W) + " " +
                    Num(H) + "\">";
  for (int k = 0; k < K; ++k) {
    // The smallest x lands at 60 and the largest at 460. With x from -0.4 to 0.6, a topic at 0.1
    // gets 60 + 0.5 * 400 = 260.
    const double cx = pad + (o.x[static_cast<size_t>(k)] - minX) / spanX * (W - 2 * pad);
    const double cy = pad + (o.y[static_cast<size_t>(k)] - minY) / spanY * (H - 2 * pad);
    // The square root makes area rather than radius follow the share, and the base of 8 keeps tiny
    // topics visible and clickable: a share of 0.04 gives 20, a share of 0.25 gives 38.
    const double r = 8 + 60 * std::sqrt(std::max(0.0, m.shares[static_cast<size_t>(k)]));
    svg += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\"><title>Topic " +
           std::to_string(k + 1) + "</title></circle><text x=\"" + Num(cx) + "\" y=\"" + Num(cy) + "\">" +
           std::to_string(k + 1) + "</text>";
  }
  svg += "</svg>";

  std::string list = "<table id=\"list\"><tr><th>Topic</th><th>Share</th><th>Label</th></tr>";
  char share[32];
  for (int k = 0; k < K; ++k) {
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * m.shares[static_cast<size_t>(k)]);
    list += "<tr class=\"topic\"><td>" + std::to_string(k + 1) + "</td><td>" + share + "</td><td>" +
            Html(static_cast<size_t>(k) < labels.size() ? labels[static_cast<size_t>(k)] : "") + "</td></tr>";
  }
  list += "</table>";

  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Html(options.title) +
                     "</title><style>" + kStyle + "</style></head><body>\n";
  page += "<h1>" + Html(options.title) + "</h1><div id=\"desc\">" + Html(m.description) + "</div>\n";
  page += "<div id=\"main\"><div>" + svg + list +
          "</div><div id=\"side\"><div id=\"controls\"><label for=\"lambda\">"
          "Relevance weight \u03bb </label><input type=\"range\" id=\"lambda\" min=\"0\" max=\"1\" step=\"0.01\" "
          "value=\"" +
          Num(options.lambda) + "\"> <span id=\"lambdaValue\">" + Num(options.lambda) +
          "</span></div><div id=\"barsTitle\"></div><div id=\"bars\"></div></div></div>\n";
  // The script comes last because it looks up the data, slider, circles and rows as soon as it
  // runs. The browser does not execute the application/json block.
  page += "<script type=\"application/json\" id=\"data\">" + data + "</script>\n<script>" + kScript +
          "</script>\n</body></html>\n";
  return page;
}

bool WriteTopicOverviewHtml(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                            const TopicOverviewHtmlOptions& options, const std::string& file, std::string& error) {
  const std::string page = TopicOverviewHtml(m, o, labels, options);
  TAtomicOutput out(file);
  {
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    f.write(page.data(), static_cast<std::streamsize>(page.size()));
    // A failed open or write leaves the stream in an error state, so this one test after the flush
    // covers them too. The inner block closes the file before Commit renames it.
    if (!f.flush()) {
      error = "cannot write " + file;
      return false;
    }
  }
  return out.Commit(&error);
}

}  // namespace vardex
