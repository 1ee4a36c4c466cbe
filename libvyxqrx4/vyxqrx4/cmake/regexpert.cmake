# The register expert: register names and value decoders.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/registerexpertstatusdecoders.cpp
)
