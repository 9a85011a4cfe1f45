#!/usr/bin/env bash
# Makes the dictionary fixtures of this folder with shapelib's dbfcreate and dbfadd.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf ./*.dbf nofieldfile missingcolumn norecords
mkdir -p nofieldfile missingcolumn norecords

dbfcreate zfiles.dbf -s Filename 40 -s Descript 40 -s FieldFile 40 -s Content 1
dbfadd zfiles.dbf wells.dbf "Water wells" wellflds d
dbfadd zfiles.dbf 'sub\Owners.DBF' "Land owners" "" p
dbfadd zfiles.dbf claims "Mining claims" "" x

dbfcreate zlinks.dbf -s FromFile 40 -s FromField 12 -s ToFile 40 -s ToField 12 -s Multiple 1
dbfadd zlinks.dbf wells.dbf Owner 'd:\data\owners.dbf' OwnerId N
dbfadd zlinks.dbf wells Code claims.dbf ClaimCode ""
dbfadd zlinks.dbf claims.dbf Holder 'sub\owners' OwnerId Y

dbfcreate wellflds.dbf -s FieldName 12 -s Descript 40
dbfadd wellflds.dbf Name "Well name"
dbfadd wellflds.dbf Depth "Depth drilled (m)"
dbfadd wellflds.dbf FieldNameTooLong "Cut to ten characters"

# The table the selections are parsed against: five fields.
dbfcreate wells.dbf -s Name 12 -s Date 8 -n Depth 8 2 -s Owner 12 -s Code 6
dbfadd wells.dbf W1 19900101 12.5 Smith A1

dbfcreate nofieldfile/zfiles.dbf -s Filename 20 -s Descript 20
dbfadd nofieldfile/zfiles.dbf wells "Water wells"

dbfcreate missingcolumn/zfiles.dbf -s Filename 20 -s Remarks 20
dbfadd missingcolumn/zfiles.dbf wells "no Descript column"

dbfcreate norecords/zlinks.dbf -s FromFile 20 -s FromField 10 -s ToFile 20 -s ToField 10
