namespace tebin { int rastermap_library_anchor = 0; }
