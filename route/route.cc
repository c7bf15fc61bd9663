namespace tebin { int route_library_anchor = 0; }
