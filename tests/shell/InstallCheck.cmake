# cmake -DBUILD=... -DSOURCE=... -DWORK=... -P InstallCheck.cmake
# Installs the build into a prefix that needs quoting and checks what lands
# there; then stages an install under DESTDIR, as a packager does.
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/p $x")

# check(<condition text> <message>): the condition as if() reads it.
function(check condition message)
  cmake_language(EVAL CODE "if(NOT (${condition}))\n message(FATAL_ERROR [==[${message}]==])\nendif()")
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
check("rc EQUAL 0" "install failed: ${out}${err}")

set(files bin/quarn bin/quarn-scan bin/quarn-assoc bin/quarn-thumbnail share/quarn/Quarn.html
    share/applications/quarn.desktop share/mime/packages/quarn.xml share/thumbnailers/quarn.thumbnailer)
foreach(size 16 32 48)
  list(APPEND files share/icons/hicolor/${size}x${size}/apps/quarn.png
       share/icons/hicolor/${size}x${size}/mimetypes/quarn-tim-document-1.png
       share/icons/hicolor/${size}x${size}/mimetypes/quarn-tim-document-2.png)
endforeach()
foreach(f IN LISTS files)
  check("EXISTS \"${prefix}/${f}\"" "not installed: ${f}")
endforeach()

# The entry and the thumbnailer name the installed programs, quoted.
file(READ "${prefix}/share/applications/quarn.desktop" entry)
string(FIND "${entry}" "\nExec=\"${WORK}/p \\\\\$x/bin/quarn\" %F\n" at)
check("at GREATER -1" "Exec does not name the installed program:\n${entry}")
string(FIND "${entry}" "\nMimeType=image/x-tim;image/tim;image/x-sony-tim;application/x-cue;application/x-cd-image;application/x-mame-chd;\n" at)
check("at GREATER -1" "no MimeType in:\n${entry}")
check("NOT entry MATCHES \"X-Quarn-Registered\"" "an installed entry is no per-user registration")
file(READ "${prefix}/share/thumbnailers/quarn.thumbnailer" thumbnailer)
string(FIND "${thumbnailer}" "\nExec=\"${WORK}/p \\\\\$x/bin/quarn-thumbnail\" %i %o %s\n" at)
check("at GREATER -1" "thumbnailer Exec wrong:\n${thumbnailer}")

find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND "${validate}" "${prefix}/share/applications/quarn.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  check("rc EQUAL 0" "desktop-file-validate: ${out}${err}")
endif()
find_program(update_mime update-mime-database)
if(update_mime)
  file(READ "${prefix}/share/mime/types" types)
  check("types MATCHES \"image/x-tim\"" "the install did not update the MIME database")
endif()

# The installed programs run from there.
execute_process(COMMAND "${prefix}/bin/quarn-assoc" --help RESULT_VARIABLE rc OUTPUT_QUIET)
check("rc EQUAL 0" "installed quarn-assoc does not run")

# Staged for a package: the files under DESTDIR name the final prefix, and
# the databases are left to the package manager.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK}/stage"
                        "${CMAKE_COMMAND}" --install "${BUILD}" --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
check("rc EQUAL 0" "staged install failed: ${out}${err}")
check("EXISTS \"${WORK}/stage/usr/bin/quarn-thumbnail\"" "nothing staged")
file(READ "${WORK}/stage/usr/share/applications/quarn.desktop" staged)
string(FIND "${staged}" "\nExec=\"/usr/bin/quarn\" %F\n" at)
check("at GREATER -1" "staged Exec wrong:\n${staged}")
check("NOT EXISTS \"${WORK}/stage/usr/share/mime/types\"" "a staged install ran update-mime-database")
file(REMOVE_RECURSE "${WORK}")
