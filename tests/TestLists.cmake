# The test programs' sources that run alike on Linux and on Windows, written
# once: tests/CMakeLists.txt and tests/windows/CMakeLists.txt both take them.
set(GRIDMOSA_CORE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AlphaKeyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourCodecsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DitherTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FittingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageTransferTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapFileNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapPathTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkingImageTest.cpp
)
# The decoders' tables and checks; the threaded decodes run where threads do
# (Linux and Windows, not Node).
set(GRIDMOSA_PICTURE_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecodingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureTransparencyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JpegCutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HandWrittenPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureFixtures.cpp
)
# The converter's options and its preview, with no program run.
set(GRIDMOSA_CONVERT_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ConvertOptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreviewPngTest.cpp
)
# The test replaces operator new and delete with malloc and free, which the
# compiler takes for a mismatch once it inlines them.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PreviewPngTest.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-mismatched-new-delete)
set(GRIDMOSA_COMMANDS_TEST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageLoadingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MapCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PickingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PngColourKeyTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReadingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureFixtures.cpp
)
