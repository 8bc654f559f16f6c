// dBASE tables and shapefiles for the map tests, written and read back with
// shapelib, a writer independent of TDBFTable. Texts are 8-bit bytes.
#pragma once
#include <shapefil.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vardex::test {

struct DbfField {
  std::string name;
  char type = 'C';  // C, N, D or L
  int width = 10;
  int decimals = 0;
};

// A table with one record per row; cells of N fields are numbers ("" for
// none), the others texts as stored (shapelib pads them on the right).
inline bool WriteDbf(const std::string& file, const std::vector<DbfField>& fields,
                     const std::vector<std::vector<std::string>>& rows) {
  DBFHandle h = DBFCreate(file.c_str());
  if (!h) return false;
  bool ok = true;
  for (const DbfField& f : fields)
    ok = ok && DBFAddNativeFieldType(h, f.name.c_str(), f.type, f.width, f.decimals) >= 0;
  for (size_t r = 0; ok && r < rows.size(); ++r)
    for (size_t c = 0; ok && c < fields.size() && c < rows[r].size(); ++c) {
      const std::string& v = rows[r][c];
      const int rec = static_cast<int>(r), col = static_cast<int>(c);
      if (fields[c].type == 'N')
        ok =
            v.empty() ? DBFWriteNULLAttribute(h, rec, col) : DBFWriteDoubleAttribute(h, rec, col, std::atof(v.c_str()));
      else if (fields[c].type == 'C')
        ok = DBFWriteStringAttribute(h, rec, col, v.c_str());
      else  // dates and logicals as they are stored
        ok = DBFWriteAttributeDirectly(h, rec, col, const_cast<char*>(v.c_str()));
    }
  DBFClose(h);
  return ok;
}

// The cell as shapelib reads it (blanks trimmed); "<none>" when unreadable.
inline std::string ReadDbfCell(const std::string& file, int record, int field) {
  DBFHandle h = DBFOpen(file.c_str(), "rb");
  if (!h) return "<none>";
  std::string out = "<none>";
  if (record < DBFGetRecordCount(h) && field < DBFGetFieldCount(h))
    if (const char* s = DBFReadStringAttribute(h, record, field)) out = s;
  DBFClose(h);
  return out;
}

inline int DbfRecordCount(const std::string& file) {
  DBFHandle h = DBFOpen(file.c_str(), "rb");
  if (!h) return -1;
  const int n = DBFGetRecordCount(h);
  DBFClose(h);
  return n;
}

// A polygon shapefile (base.shp, base.shx) of axis-parallel rectangles
// {x0, y0, x1, y1}, one shape per record.
struct Rect {
  double x0, y0, x1, y1;
};
inline bool WriteRectShapes(const std::string& base, const std::vector<Rect>& rects) {
  SHPHandle h = SHPCreate(base.c_str(), SHPT_POLYGON);
  if (!h) return false;
  bool ok = true;
  for (const Rect& r : rects) {
    // An outer ring runs clockwise.
    double xs[] = {r.x0, r.x0, r.x1, r.x1, r.x0};
    double ys[] = {r.y0, r.y1, r.y1, r.y0, r.y0};
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, xs, ys, nullptr);
    ok = ok && o && SHPWriteObject(h, -1, o) >= 0;
    if (o) SHPDestroyObject(o);
  }
  SHPClose(h);
  return ok;
}

}  // namespace vardex::test
