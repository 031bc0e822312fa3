# Runs at install time, after the files are in place, with the prefix the install uses:
# the desktop entry names the installed program; the free ROM is put beside the program
# unless a ROM is there already; the desktop's caches learn the new types when installing
# for real (not into a staging DESTDIR).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(MIRELT_PROGRAM "${CMAKE_INSTALL_PREFIX}/bin/mirelt")
configure_file("${MIRELT_INSTALL_SOURCES}/mirelt.desktop.in"
               "${root}/share/applications/mirelt.desktop" @ONLY)
message(STATUS "Installing: ${root}/share/applications/mirelt.desktop")

set(rom "${root}/lib/mirelt/spectrum.rom")
if(NOT EXISTS "${rom}" AND EXISTS "${MIRELT_FREE_ROM}")
  file(COPY_FILE "${MIRELT_FREE_ROM}" "${rom}")
  message(STATUS "Installing: ${rom}")
endif()

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  if(update_mime)
    execute_process(COMMAND "${update_mime}" "${root}/share/mime")
  endif()
  find_program(update_desktop update-desktop-database)
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" "${root}/share/applications")
  endif()
endif()

# The program stays beside its ROM (it reads ROM images from its own folder); the command
# is a link to it.
file(MAKE_DIRECTORY "${root}/bin")
file(CREATE_LINK "../lib/mirelt/mirelt" "${root}/bin/mirelt" SYMBOLIC)
message(STATUS "Installing: ${root}/bin/mirelt")
