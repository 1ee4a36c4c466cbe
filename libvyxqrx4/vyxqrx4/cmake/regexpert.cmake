# The register expert: the shared register table, its queries and the value decoders.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4registerexpert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decoderformatters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeanc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeaudio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeidentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodecsc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodechannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeglobal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodehdmi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodeframestore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodesdi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodestatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4decodexpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablebasic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtableanc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablexpt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablecolour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtabletimecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtableaudio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablemixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablehdmi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/regexpert/qrx4regtablevirtual.cpp
)
