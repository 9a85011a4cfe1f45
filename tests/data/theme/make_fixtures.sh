#!/usr/bin/env bash
# Makes the theme-table fixtures of this folder with shapelib's dbfcreate and dbfadd, so that
# they come from a writer other than ours. Each faulty table is named after its fault.
set -euo pipefail
cd "$(dirname "$0")"

# table NAME: a theme table with every column; rows follow as "key|item|desc|desc2|colour|colour2|style|pick".
table() {
  local name=$1
  shift
  rm -f "$name.dbf"
  dbfcreate "$name.dbf" -s Key 16 -s Item 12 -s Desc 40 -s Desc2 40 -s Colour 20 -s Colour2 20 \
    -s Style 12 -s PickAction 24
  for row in "$@"; do
    IFS='|' read -r -a cells <<<"$row|"
    dbfadd "$name.dbf" "${cells[0]:-}" "${cells[1]:-}" "${cells[2]:-}" "${cells[3]:-}" "${cells[4]:-}" \
      "${cells[5]:-}" "${cells[6]:-}" "${cells[7]:-}"
  done
}

# Sound: three themes, the rows of "UNIT:origin" split by another theme's rows and using its
# own colour table after them; items "ab" and "AB" differ; a pattern "dots" at index 2.
table geology \
  "UNIT|Type|Fill" \
  "UNIT|Title|Surficial geology|Geologie de surface|Black|DBlue" \
  "UNIT|BTitle|After the 1990 mapping||DGray" \
  "UNIT|ColourTable|four.rgb" \
  "UNIT|Qal|Alluvium|Alluvions|1|2|||" \
  "UNIT|Tv|Volcanics||rgb(0,128,0)||||" \
  "UNIT|ab|Lower case|bas de casse|Red|Yellow" \
  "UNIT|AB|Upper case||Blue" \
  "UNIT|ice|Ice|Glace|None" \
  "UNIT:origin|Type|Fill" \
  "UNIT:origin|ColourTable|four.rgb" \
  "UNIT:origin|Title|Origin" \
  "UNIT:origin|Qal|Fluvial||4" \
  "ROCK|Type|Pattern" \
  "ROCK|Title|Rock pattern" \
  "ROCK|PatternTable|three.pat" \
  "ROCK|Qal|Dotted||Black||!dots|" \
  "ROCK|Tv|Hatched||Green||#/|" \
  "UNIT:origin|Tv|Volcanic||3" \
  "||ignored row with a blank key" \
  "STREAM|Type|Line" \
  "STREAM|Title|Streams|Cours d'eau|Blue" \
  "STREAM|1|Perennial||Blue||Dash|[r]notes.txt" \
  "STREAM|2|Intermittent||Cyan"

table no_themes "||Type|Fill" "  |Title|None"
table no_title "T|Type|Fill" "T|a|A||Red"
table no_type "T|Title|A title" "T|a|A||Red"
table no_items "T|Type|Line" "T|Title|A title"
table blank_type "T|Type|" "T|Title|A title" "T|a|A||Red"
table blank_title "T|Type|Fill" "T|Title|" "T|a|A||Red"
table blank_colour_table "T|Type|Fill" "T|Title|A" "T|ColourTable|" "T|a|A||Red"
table bad_type "T|Type|Area" "T|Title|A" "T|a|A||Red"
table duplicate_colour_table "T|Type|Fill" "T|Title|A" "T|ColourTable|four.rgb" \
  "T|ColourTable|two.rgb" "T|a|A||1"
table colour_number_without_table "T|Type|Fill" "T|Title|A" "T|a|A||3"
table colour_reference_past_table "T|Type|Fill" "T|Title|A" "T|ColourTable|two.rgb" "T|a|A||3"
table bad_colour_name "T|Type|Line" "T|Title|A" "T|a|A||Mauve"
table none_for_line "T|Type|Line" "T|Title|A" "T|a|A||None"
table bad_line_style "T|Type|Line" "T|Title|A" "T|a|A||Red||Dotty"
table blank_pattern "T|Type|Pattern" "T|Title|A" "T|a|A||Red||"
table bad_pattern_name "T|Type|Pattern" "T|Title|A" "T|PatternTable|three.pat" "T|a|A||Red||#Q"
table missing_pattern_table "T|Type|Pattern" "T|Title|A" "T|PatternTable|absent.pat" "T|a|A||Red||#-"

# Without the required "Style" column.
rm -f missing_style_column.dbf
dbfcreate missing_style_column.dbf -s Key 8 -s Item 8 -s Desc 20 -s Colour 12
dbfadd missing_style_column.dbf T Type Fill ""
