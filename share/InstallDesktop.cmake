# Runs at install time, when the prefix is known: the desktop entry and the
# thumbnailer name the installed programs, quoted as desktop entries require;
# then, unless a packager stages the files under DESTDIR, the desktop's
# databases are brought up to date.
#   Set before: QUARN_BINDIR, QUARN_DATADIR (as GNUInstallDirs gives them),
#   QUARN_STAGE (a folder of the build for the generated files), QUARN_WITH_GUI
#   (whether quarn itself is built, and so has a desktop entry).

function(quarn_absolute out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

quarn_absolute(bindir "${QUARN_BINDIR}")
quarn_absolute(datadir "${QUARN_DATADIR}")

# A '%' would be a field code to the desktop and a control character cannot be
# quoted; such a prefix gives an entry that never starts the program.
foreach(code RANGE 1 127)
  if(code LESS 32 OR code EQUAL 37 OR code EQUAL 127)
    string(ASCII ${code} c)
    string(FIND "${bindir}" "${c}" at)
    if(at GREATER -1)
      message(FATAL_ERROR "The program folder ${bindir} holds '%' or a control character; a desktop entry cannot name it.")
    endif()
  endif()
endforeach()

# In double quotes with " ` $ \ escaped, then every \ doubled as a string value.
function(quarn_exec_argument out path)
  string(REPLACE "\\" "\\\\" q "${path}")
  string(REPLACE "\"" "\\\"" q "${q}")
  string(REPLACE "`" "\\`" q "${q}")
  string(REPLACE "$" "\\$" q "${q}")
  set(q "\"${q}\"")
  string(REPLACE "\\" "\\\\" q "${q}")
  set(${out} "${q}" PARENT_SCOPE)
endfunction()

function(quarn_string_value out text)
  string(REPLACE "\\" "\\\\" v "${text}")
  set(${out} "${v}" PARENT_SCOPE)
endfunction()

quarn_exec_argument(quarn_exec "${bindir}/quarn")
quarn_string_value(quarn_try "${bindir}/quarn")
quarn_exec_argument(thumb_exec "${bindir}/quarn-thumbnail")
quarn_string_value(thumb_try "${bindir}/quarn-thumbnail")

# Disc images (cue sheets, CD images, CHD) as shared-mime-info names them:
# listed so that "Open with" offers Quarn, never made its default.
set(disc_types "application/x-cue;application/x-cd-image;application/x-mame-chd;")

if(QUARN_WITH_GUI)
file(WRITE "${QUARN_STAGE}/quarn.desktop"
"[Desktop Entry]
Type=Application
Name=Quarn
Icon=quarn
Exec=${quarn_exec} %F
TryExec=${quarn_try}
MimeType=image/x-tim;image/tim;image/x-sony-tim;${disc_types}
Terminal=false
Categories=Graphics;Viewer;
")
file(INSTALL "${QUARN_STAGE}/quarn.desktop" DESTINATION "${datadir}/applications")
endif()
file(WRITE "${QUARN_STAGE}/quarn.thumbnailer"
"[Thumbnailer Entry]
TryExec=${thumb_try}
Exec=${thumb_exec} %i %o %s
MimeType=image/x-tim;image/tim;image/x-sony-tim;${disc_types}
")
file(INSTALL "${QUARN_STAGE}/quarn.thumbnailer" DESTINATION "${datadir}/thumbnailers")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_mime update-mime-database)
  find_program(update_desktop update-desktop-database)
  find_program(update_icons gtk-update-icon-cache)
  if(update_mime)
    execute_process(COMMAND "${update_mime}" "${datadir}/mime" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(WARNING "update-mime-database ${datadir}/mime failed")
    endif()
  endif()
  if(update_desktop)
    execute_process(COMMAND "${update_desktop}" "${datadir}/applications" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(WARNING "update-desktop-database ${datadir}/applications failed")
    endif()
  endif()
  if(update_icons)
    execute_process(COMMAND "${update_icons}" -q -t -f "${datadir}/icons/hicolor" RESULT_VARIABLE rc)
  endif()
endif()
