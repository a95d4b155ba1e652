-- The area database: prefectures and the detail areas inside each, with the
-- words the lodging site uses for them in its page paths.

CREATE TABLE T00_AREA (
  AreaID    INTEGER PRIMARY KEY,   -- 1 to 47, national prefecture code order
  AreaName  TEXT NOT NULL,         -- display name of a prefecture target
  AreaAlpha TEXT NOT NULL          -- the prefecture's word in site paths
);

CREATE TABLE T01_LOCATION (
  -- AUTOINCREMENT keeps LocID rising in insertion order even after the
  -- table has been emptied and refilled by the area list refresh.
  LocID   INTEGER PRIMARY KEY AUTOINCREMENT,
  AreaID  INTEGER NOT NULL REFERENCES T00_AREA (AreaID),
  LocName TEXT NOT NULL,           -- name shown in the detail list
  LocAddr TEXT NOT NULL            -- page name on the site, ends in ".html"
);

CREATE INDEX T01_LOCATION_Area ON T01_LOCATION (AreaID, LocID);
