# The window's tests: Qt's, the real program on a virtual X server, its
# package and its desktop files. Included by tests/CMakeLists.txt where the
# window is built; the core's, the decoders', the commands' and the
# converter's option tests need no Qt.
find_package(Qt6 REQUIRED COMPONENTS Test)

# The window driven through its buttons and dialogs, headless.
add_executable(window_tests
    QtTestMain.cpp
    DialogsTest.cpp
    Pictures.cpp
    PictureFixtures.cpp
    StartupTest.cpp
    WindowDisplayTest.cpp
    WindowViewTest.cpp
)
target_link_libraries(window_tests PRIVATE ui JPEG::JPEG PNG::PNG GTest::gtest Qt6::Test)
gtest_discover_tests(window_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# gridmosa-convert run as a program, its maps compared with the window's.
add_executable(converter_tests QtTestMain.cpp ConvertDitherTest.cpp ConvertFaultsTest.cpp ConvertKeyColoursTest.cpp
    ConvertPiecesTest.cpp ConvertTest.cpp
    Pictures.cpp PictureFixtures.cpp)
target_link_libraries(converter_tests PRIVATE ui JPEG::JPEG PNG::PNG GTest::gtest Qt6::Test)
# Some run it with a library loaded into it that breaks one thing: an
# allocation, a map once it is written, or the threads.
add_library(failing_malloc MODULE preload/FailingMalloc.cpp)
add_library(corrupt_after_rename MODULE preload/CorruptAfterRename.cpp)
add_library(no_threads MODULE preload/NoThreads.cpp)
add_dependencies(converter_tests gridmosa-convert failing_malloc corrupt_after_rename no_threads)
target_compile_definitions(converter_tests PRIVATE FAILING_MALLOC="$<TARGET_FILE:failing_malloc>"
                                                   CORRUPT_AFTER_RENAME="$<TARGET_FILE:corrupt_after_rename>"
                                                   NO_THREADS="$<TARGET_FILE:no_threads>"
                                                   GRIDMOSA_CONVERT="$<TARGET_FILE:gridmosa-convert>")
gtest_discover_tests(converter_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
# The display's picks and drawing at the scalings desktops use, fractional ones too.
foreach(scale 1.25 1.5 1.75 2)
    add_test(NAME WindowViewTest.EveryDevicePixelOfACellPicksItAndShowsIt.AtScale${scale}
             COMMAND window_tests --gtest_filter=WindowViewTest.EveryDevicePixelOfACellPicksItAndShowsIt)
    set_tests_properties(WindowViewTest.EveryDevicePixelOfACellPicksItAndShowsIt.AtScale${scale}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale}"
                   # (a filter that no longer names the test runs none: that fails)
                   PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\.")
endforeach()

# The real program in a real window: Qt's xcb platform on a virtual X server.
find_program(XVFB_RUN xvfb-run)
find_library(XCB_LIBRARY xcb)
find_path(XCB_INCLUDE_DIR xcb/xcb.h)
if(XVFB_RUN AND XCB_LIBRARY AND XCB_INCLUDE_DIR)
    add_executable(window_smoke smoke/WindowSmoke.cpp)
    target_include_directories(window_smoke PRIVATE ${XCB_INCLUDE_DIR})
    target_link_libraries(window_smoke PRIVATE Qt6::Gui ${XCB_LIBRARY})
    add_test(NAME WindowSmoke.RealWindowOnXcb
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                $<TARGET_FILE:window_smoke> $<TARGET_FILE:gridmosa>
                ${CMAKE_CURRENT_BINARY_DIR}/window-smoke.png)
    # xvfb-run -a picks a free display by looking, which two runs at once can
    # both pick: the tests that start an X server take turns. Their time limit
    # only catches a hang; each wait inside ends with its own message first.
    set_tests_properties(WindowSmoke.RealWindowOnXcb PROPERTIES TIMEOUT 600 RESOURCE_LOCK xvfb)
    # "Open with": the picture named on the command line is shown at once.
    add_test(NAME WindowSmoke.PictureNamedOnTheCommandLine
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                $<TARGET_FILE:window_smoke> $<TARGET_FILE:gridmosa>
                ${CMAKE_CURRENT_BINARY_DIR}/window-named.png ${CMAKE_CURRENT_BINARY_DIR}/red.png)
    set_tests_properties(WindowSmoke.PictureNamedOnTheCommandLine PROPERTIES TIMEOUT 600 RESOURCE_LOCK xvfb)
    # At 200 % on a 1920 x 1080 screen (960 x 540 to Qt), at 150 % on
    # 1366 x 768 and at 200 % on it (683 x 384 to Qt, narrower than the
    # form's minimum), the window opens whole on the screen, its title bar too,
    # smaller than its usual 799 x 588: under a window manager (openbox)
    # that frames it.
    find_program(OPENBOX openbox)
    if(NOT OPENBOX)
        message(WARNING "openbox is missing: the window's frame on small screens is not tested")
        set(frame_cases "")
    else()
        set(frame_cases "2@1920x1080" "1.5@1366x768" "2@1366x768")  # scale@screen
    endif()
    foreach(case IN ITEMS ${frame_cases})
        string(REPLACE "@" ";" case ${case})
        list(GET case 0 scale)
        list(GET case 1 size)
        add_test(NAME WindowSmoke.WholeOnTheScreenWithItsFrame.AtScale${scale}On${size}
            COMMAND ${XVFB_RUN} -a -s "-screen 0 ${size}x24"
                    sh -c "${OPENBOX} & env QT_SCALE_FACTOR=${scale} \"$0\" \"$1\" --on-screen"
                    $<TARGET_FILE:window_smoke> $<TARGET_FILE:gridmosa>)
        set_tests_properties(WindowSmoke.WholeOnTheScreenWithItsFrame.AtScale${scale}On${size}
            PROPERTIES TIMEOUT 600 RESOURCE_LOCK xvfb)
    endforeach()

    # Picks through the X server's own input path (XTEST) at fractional
    # scalings, Qt's own and the desktop's (Xft.dpi), checked against what the
    # screen shows at each device pixel. The server keeps the desktop's
    # resources when the last client goes (-noreset): else they are lost
    # before the window starts.
    find_program(XDOTOOL xdotool)
    find_program(XRDB xrdb)
    if(XDOTOOL AND GRIDMOSA_NO_PIL EQUAL 0)
        set(scalings scale=1.25 scale=1.5 scale=1.75 scale=2)
        if(XRDB)
            list(APPEND scalings dpi=144 dpi=192)
        else()
            message(${GRIDMOSA_MISSING_TOOL} "xrdb missing: picks at the desktop's Xft.dpi are not tested")
        endif()
        foreach(scaling ${scalings})
            string(REPLACE "scale=" "AtScale" name ${scaling})
            string(REPLACE "dpi=" "AtXftDpi" name ${name})
            add_test(NAME WindowInput.ClickPicksTheCellShownUnderThePointer.${name}
                COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24 -noreset"
                        /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/input/window_picks_test.py
                        $<TARGET_FILE:gridmosa> ${scaling})
            set_tests_properties(WindowInput.ClickPicksTheCellShownUnderThePointer.${name}
                PROPERTIES TIMEOUT 600 RESOURCE_LOCK xvfb)
        endforeach()
    else()
        message(${GRIDMOSA_MISSING_TOOL} "xdotool or python3-pil missing: picks through real X input are not tested")
    endif()

    # The Debian package, unpacked into a scratch folder: its files, its
    # dependencies, its converter and its window.
    find_program(DPKG_DEB dpkg-deb)
    find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(DPKG_DEB AND DPKG_SHLIBDEPS)
        add_test(NAME Package.DebianPackageUnpacksAndRuns
            COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/check-package.sh ${PROJECT_BINARY_DIR}
                    $<TARGET_FILE:window_smoke>)
        set_tests_properties(Package.DebianPackageUnpacksAndRuns PROPERTIES TIMEOUT 900
                             RESOURCE_LOCK xvfb)
    else()
        message(${GRIDMOSA_MISSING_TOOL} "dpkg-deb or dpkg-shlibdeps missing: the package test is not run")
    endif()
else()
    message(${GRIDMOSA_MISSING_TOOL} "xvfb-run or libxcb missing: the real-window smoke test is not built")
endif()

# The desktop entry and the AppStream metadata pass their validators.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(DESKTOP_FILE_VALIDATE AND APPSTREAMCLI)
    add_test(NAME Install.DesktopEntryIsValid
        COMMAND ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/org.gridmosa.Gridmosa.desktop)
    add_test(NAME Install.AppStreamMetadataIsValid
        COMMAND ${APPSTREAMCLI} validate --no-net ${PROJECT_BINARY_DIR}/data/org.gridmosa.Gridmosa.metainfo.xml)
    set_tests_properties(Install.DesktopEntryIsValid PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:")
else()
    message(${GRIDMOSA_MISSING_TOOL} "desktop-file-validate or appstreamcli missing: the desktop files are not validated")
endif()

# The window's --version and --help answer with no display to open one on (the
# xcb platform with no DISPLAY would stop a program that opened its window).
add_test(NAME Window.VersionAndHelpNeedNoDisplay
    COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \"$0\" --version | grep -qx \"gridmosa $1\" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \"$0\" --help | grep -q \"^Usage: gridmosa\""
            $<TARGET_FILE:gridmosa> ${PROJECT_VERSION})
