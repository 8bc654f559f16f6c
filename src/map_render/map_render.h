// Drawing of map previews with Qt: the polygons of every region filled by
// the colour scale of results/map_preview.h, outlined, labelled with the
// region's name and value, a title and a legend of the scale.
#pragma once
#include <QImage>
#include <QSize>
#include <string>

#include "results/map_preview.h"

namespace vardex {

inline constexpr QSize kMapPreviewSize{960, 640};

// Needs a QGuiApplication (text is drawn).
QImage RenderMapPreview(const MapPreview& preview, QSize size = kMapPreviewSize);
// The picture saved as PNG (written whole or not at all). False with a
// sentence in error.
bool SaveMapPreviewPng(const QImage& image, const std::string& pngFile, std::string& error);

// Registers the PNG renderer with the core (SetMapPngRenderer). When the
// process has no Qt application when a picture is asked for, an offscreen
// QGuiApplication is created for it (vardex-cli).
void RegisterMapPngRenderer();

}  // namespace vardex
