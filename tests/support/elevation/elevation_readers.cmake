# The elevation reader plug-in is real, not a double: the tests read the DEM, DTED and SDTS samples through it.
add_dependencies(elevation_tests cvn_elevation_readers)
