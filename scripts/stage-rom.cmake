# Copies SOURCE to TARGET unless TARGET exists already.
if(EXISTS "${TARGET}")
  return()
endif()
if(NOT EXISTS "${SOURCE}")
  message(WARNING "Free 48K ROM not found at ${SOURCE}; put spectrum.rom beside the program.")
  return()
endif()
configure_file("${SOURCE}" "${TARGET}" COPYONLY)
