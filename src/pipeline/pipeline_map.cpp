// The map step: one topic of the LDA run put on a map layer, as the "QQIS"
// button of the documents-topics window does. The user's map is never
// written: its table and shapefile are copied into the output folder's "map"
// folder, and the copy receives the values (and, when the program can draw,
// a picture of them).
#include <filesystem>
#include <string>
#include <system_error>

#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/output_io.h"
#include "results/map_export.h"
#include "results/map_preview.h"

namespace vardex {
namespace fs = std::filesystem;

bool PipelineMapExportEnabled(const PipelineOptions& o) { return !o.mapFile.empty(); }

namespace {

constexpr const char* kLayerParts[] = {".shp", ".shx", ".cpg", ".prj"};

// The copied layer removed again: a failed step leaves no map behind.
void RemoveMapLayer(const fs::path& copy) {
  std::error_code ec;
  fs::remove(copy, ec);
  for (const char* ext : kLayerParts) fs::remove(fs::path(copy).replace_extension(ext), ec);
}

// The map table and the files of its layer (same name, other extensions).
bool CopyMapLayer(const fs::path& dbf, const fs::path& folder, fs::path& copy, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  copy = folder / dbf.filename();
  // The table is what a reader opens first: an old one goes before the other
  // files of the layer are replaced, and the new one comes last, so a copy
  // killed halfway never shows an old table over new shapes or the reverse.
  if (fs::exists(copy, ec) && fs::equivalent(copy, dbf, ec)) {
    error = "the copy of the map table " + dbf.string() + " would take its own place";
    return false;
  }
  fs::remove(copy, ec);
  for (const char* ext : kLayerParts) {
    fs::path part = dbf;
    part.replace_extension(ext);
    if (!fs::exists(part, ec)) continue;
    fs::path target = copy;
    target.replace_extension(ext);
    TAtomicOutput out(target.string());
    if (!OutCopyFile(part.string(), out.TempName(), &error) || !out.Commit(&error)) {
      RemoveMapLayer(copy);
      return false;
    }
  }
  TAtomicOutput table(copy.string());
  if (!OutCopyFile(dbf.string(), table.TempName(), &error)) {
    RemoveMapLayer(copy);
    return false;
  }
  if (!table.Commit(&error)) {
    RemoveMapLayer(copy);
    return false;
  }
  return true;
}

}  // namespace

bool PipelineMapExport(PipelineRun& run) {
  const PipelineOptions& o = run.o;
  if (run.theta.empty()) return run.Fail("the LDA step left no Theta file to put on a map");
  std::error_code ec;
  if (!fs::is_regular_file(o.mapFile, ec)) return run.Fail("the map table " + o.mapFile + " does not exist");
  if (o.mapRegionField < 1 || o.mapRegionField > 20) return run.Fail("the region field must be 1 to 20");

  fs::path copy;
  std::string error;
  if (!CopyMapLayer(o.mapFile, run.Out("map"), copy, error)) return run.Fail(error);

  MapExportParams p;
  p.mapFile = copy.string();
  p.matchFile = o.mapMatchFile;
  p.topic = o.mapTopic;
  p.docCount = o.mapDocs;
  p.regionCol = kThetaFirstFieldCol + o.mapRegionField - 1;
  TFGStreamData theta;
  if (!OpenColumnFile(theta, run.theta.string(), ColumnFileKind::Theta, error)) {
    RemoveMapLayer(copy);
    return run.Fail(error);
  }
  const MapExportResult r = ExportTopicToMap(theta, p);
  if (!r.ok) {
    RemoveMapLayer(copy);  // a layer without the values is no result
    return run.Fail(r.error);
  }
  run.Progress(60);
  run.AddFile(copy, "map table with topic " + std::to_string(p.topic) + " per region in field 6 (dBASE)");
  run.Report("Topic " + std::to_string(p.topic) + " on the map " + fs::path(o.mapFile).filename().string() + ": " +
             RegionsIdentMessage(r.identified, r.regions) + " (the " + std::to_string(r.summed) +
             " most probable documents, Field " + std::to_string(o.mapRegionField) +
             (r.matchUsed ? ", with the matching table)" : ")"));
  for (const MapExportRegion& g : r.perRegion)
    run.Report("  " + Cp1251ToUtf8(g.name) + ": " + std::to_string(g.documents) + " documents, " +
               FormatFixed(100 * g.sum, 2) + (g.records > 0 ? "" : " (not on the map)"));

  if (!MapShapesBeside(copy.string()).empty()) {
    MapPreview preview;
    fs::path png = copy;
    png.replace_extension(".png");
    if (LoadMapPreview(copy.string(), kMapNameField, kMapValueField, preview, error)) {
      preview.title = MapPreviewTitle(p.topic, r.summed, "Field " + std::to_string(o.mapRegionField), copy.string());
      if (RenderMapPng(preview, png.string(), error))
        run.AddFile(png, "picture of the map of topic " + std::to_string(p.topic));
      else
        run.Note("No map picture: " + error);
    } else {
      run.Note("No map picture: " + error);
    }
  }
  run.Progress(100);
  return true;
}

}  // namespace vardex
