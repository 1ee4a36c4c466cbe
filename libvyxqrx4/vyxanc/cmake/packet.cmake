# One packet: model, names and texts, RFC 8331 headers, wire forms, and the
# frame-status and HDMI auxiliary packets.
target_sources(vyxanc PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydatatext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydatawire.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rtpancpayloadheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/rtpancpacketheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_framestatusinfo524d.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_framestatusinfo5251.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/ancillarydata_hdmi_aux.cpp
)
