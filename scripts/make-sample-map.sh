#!/usr/bin/env bash
# Writes the sample map beside the sample corpus (data/sample/map) with
# shapelib's tools: a tile map of the eleven regions the sample's documents
# come from (and one without documents), one square per region, its
# attribute table regions.dbf (field 3 the region name, field 6 the number
# the map export writes) and the regions matching table regions_match.dbf
# (city names of the documents -> region names of the map). Texts are
# Windows-1251, as the program reads them; the .cpg files say so to GIS
# programs.
#   scripts/make-sample-map.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/data/sample/map}
for tool in dbfcreate dbfadd shpcreate shpadd iconv; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs shapelib)" >&2; exit 1; }
done
mkdir -p "$out"
cd "$out"
rm -f regions.dbf regions.shp regions.shx regions.cpg regions_match.dbf regions_match.cpg
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }

dbfcreate regions -n ID 4 0 -s CODE 6 -s NAME 40 -s NAME_EN 24 -s COUNTRY 12 -n TOPIC 10 2
shpcreate regions polygon
# region: id code name name_en country column row (tiles of 10 x 7 with gaps of 1)
while IFS='|' read -r id code name en country col row; do
  dbfadd regions "$id" "$code" "$(cp1251 "$name")" "$en" "$country" 0
  x0=$(awk -v c="$col" 'BEGIN { print c * 11 }')
  y0=$(awk -v r="$row" 'BEGIN { print r * 8 }')
  x1=$(awk -v x="$x0" 'BEGIN { print x + 10 }')
  y1=$(awk -v y="$y0" 'BEGIN { print y + 7 }')
  # An outer ring runs clockwise.
  shpadd regions "$x0" "$y0" "$x0" "$y1" "$x1" "$y1" "$x1" "$y0" "$x0" "$y0"
done <<'REGIONS'
1|RU-SPE|Санкт-Петербург|Saint Petersburg|Russia|0|2
2|RU-MOW|Москва|Moscow|Russia|0|1
3|RU-TA|Республика Татарстан|Tatarstan|Russia|1|1
4|RU-SVE|Свердловская область|Sverdlovsk Oblast|Russia|2|1
5|RU-NVS|Новосибирская область|Novosibirsk Oblast|Russia|3|1
6|RU-KDA|Краснодарский край|Krasnodar Krai|Russia|0|0
7|CA-ON|Ontario|Ontario|Canada|0|-1.5
8|US-NY|New York|New York|USA|1|-1.5
9|GB-MAN|Greater Manchester|Greater Manchester|UK|2|-1.5
10|GB-LND|Greater London|Greater London|UK|3|-1.5
11|AU-NSW|New South Wales|New South Wales|Australia|4|-1.5
REGIONS

dbfcreate regions_match -s DOC_NAME 40 -s MAP_NAME 40
while IFS='|' read -r from to; do
  dbfadd regions_match "$(cp1251 "$from")" "$(cp1251 "$to")"
done <<'MATCH'
Казань|Татарстан
Екатеринбург|Свердловская
Новосибирск|Новосибирская
Toronto|Ontario
Sydney|New South Wales
London|Greater London
Manchester|Greater Manchester
MATCH

printf 'CP1251\n' > regions.cpg
printf 'CP1251\n' > regions_match.cpg
echo "Sample map written to $out"
