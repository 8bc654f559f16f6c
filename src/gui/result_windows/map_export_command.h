// The map export of the documents-topics window ("QQIS", "Topic - map
// visualisation"): the dialog "Export to QQIS..." (qqis_frm.h) asks for the
// topic, the number of documents, the field with the regions, the map's
// dBASE table and the regions matching table; then the export
// (results/map_export.h). When a shapefile lies beside the map table, the
// dialog comes back with a choropleth picture of the written values, which
// it can save as PNG.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace vardex {

class TFastGrid;

// Runs the command on the raw Theta shown in `grid`; `setStatus` puts the
// outcome into the window's status line.
void RunMapExportCommand(QWidget* window, TFastGrid& grid, const std::function<void(const QString&)>& setStatus);

}  // namespace vardex
