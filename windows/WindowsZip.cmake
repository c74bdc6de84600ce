# gridmosa-<version>-windows-x64.zip: the programs, LICENSE, README.txt and the
# manual pages as text in one folder, for Windows users to unzip and run.
set(GRIDMOSA_VERSION ${PROJECT_VERSION})
set(zipName gridmosa-${PROJECT_VERSION}-windows-x64)
set(zipStage ${CMAKE_CURRENT_BINARY_DIR}/zip/${zipName})
# Notepad on older Windows shows only CRLF line ends.
configure_file(README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(../LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt COPYONLY)

find_program(GROFF groff REQUIRED)
set(manualTexts)
foreach(page gridmosa gridmosa-convert)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${page}.txt)
    add_custom_command(
        OUTPUT ${text}
        COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/../man/${page}.1
                -DTEXT=${text} -P ${CMAKE_CURRENT_SOURCE_DIR}/ManualText.cmake
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/../man/${page}.1 ${CMAKE_CURRENT_SOURCE_DIR}/ManualText.cmake
        VERBATIM)
    list(APPEND manualTexts ${text})
endforeach()

set(zipPrograms gridmosa gridmosa-convert)
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${zipName}.zip
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/zip
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zipStage}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:gridmosa> $<TARGET_FILE:gridmosa-convert> ${zipStage}/
    COMMAND ${CMAKE_STRIP} ${zipStage}/gridmosa.exe ${zipStage}/gridmosa-convert.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${zipStage}/LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${manualTexts} ${zipStage}/
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_CURRENT_BINARY_DIR}/zip
            ${CMAKE_COMMAND} -E tar cf ../${zipName}.zip --format=zip ${zipName}
    DEPENDS ${zipPrograms} ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
            ${manualTexts}
    COMMENT "Packing ${zipName}.zip"
    VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${zipName}.zip)
