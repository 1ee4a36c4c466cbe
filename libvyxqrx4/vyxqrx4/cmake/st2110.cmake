# The IP card's microcontroller mailbox and command channel, the ST 2110
# configuration records and the configuration object.
target_sources(vyxqrx4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4ipv4text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4registermailbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4mcuchannel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4networksettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4receivestreamsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4transmitstreamsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4st2110settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4st2110transmit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4st2110sdpwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4st2110sdpparser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/st2110/qrx4sdprate.cpp
)
