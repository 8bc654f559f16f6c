// vardex-cli map-export THETA.bin MAP.dbf --topic T --docs N --region-field F
// [--match MATCH.dbf] [--png OUT.png]: the "QQIS" button of the
// documents-topics window. Sums topic T over the N most probable documents
// of every region (metadata field F) into field 6 of the map table and
// prints "Regions ident: ... Regions count: ..."; with --png, draws the map
// of the written values from the shapefile beside MAP.dbf.
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/map_export.h"
#include "cli/option_text.h"
#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/map_export.h"
#include "results/map_preview.h"
#include "results/result_export.h"
#ifdef VARDEX_HAVE_RENDER
#include "render/map_preview_painter.h"
#endif

namespace vardex::cli {

void RunMapExport(const MapExportArgs& a) {
  MapExportParams p;
  p.mapFile = a.map;
  p.matchFile = a.match;
  if (!TryParseInt(a.topic, p.topic)) return FailOption("--topic", NotAnIntegerText(ShownValue(a.topic)));
  if (!TryParseInt(a.docs, p.docCount)) return FailOption("--docs", NotAnIntegerText(ShownValue(a.docs)));
  p.regionCol = RegionFieldColumn(a.field);
  if (p.regionCol < 0)
    return FailOption("--region-field",
                      "a field number 1 to 20 or \"Field <n>\" is needed, not \"" + ShownValue(a.field) + "\"");
  if (!a.png.empty() && MapShapesBeside(a.map).empty())
    return Fail("--png needs a shapefile (.shp and .shx) beside " + a.map);

  TFGStreamData theta;
  std::string error;
  if (!OpenColumnFile(theta, a.theta, ColumnFileKind::Theta, error)) return Fail(error);
  const MapExportResult r = ExportTopicToMap(theta, p);
  if (!r.ok) return Fail(r.badParameter.empty() ? r.error : "--" + r.badParameter + ": " + r.error);
  std::cout << RegionsIdentMessage(r.identified, r.regions) << "\n";
  if (a.verbose) {
    std::cout << "Summed the " << r.summed << " most probable of " << r.documentRows << " documents into "
              << r.mapRecords << " map records" << (r.matchUsed ? " (with the matching table)" : "") << ":\n";
    for (const MapExportRegion& g : r.perRegion)
      std::cout << "  " << Cp1251ToUtf8(g.name) << (g.mapName != g.name ? " -> " + Cp1251ToUtf8(g.mapName) : "") << ": "
                << g.documents << " documents, " << FormatFixed(100 * g.sum, 2) << " written to " << g.records
                << " records\n";
  }
  if (a.png.empty()) return;
  MapPreview preview;
  if (!LoadMapPreview(a.map, kMapNameField, kMapValueField, preview, error)) return Fail(error);
  preview.title =
      MapPreviewTitle(p.topic, r.summed, "Field " + std::to_string(p.regionCol - kThetaFirstFieldCol + 1), a.map);
  if (!RenderMapPng(preview, a.png, error)) return Fail(error);
  std::cout << "Map picture: " << a.png << "\n";
}

}  // namespace vardex::cli
