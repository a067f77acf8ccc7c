# Tests of this area.
videos_test(tst_look ui/tst_look.cpp Qt6::Quick)
qt_add_resources(tst_look "look_gallery" PREFIX /look FILES ui/LookGallery.qml)
# The same checks where shader effects cannot run: every item must still draw.
add_test(NAME tst_look_software COMMAND tst_look)
set_tests_properties(tst_look_software PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;VIDEOS_SETTINGS_FILE=${CMAKE_CURRENT_BINARY_DIR}/tst_look_software.settings.ini")
# What only shader effects draw (the thumbnail's rounded corners) and the backdrop's grid,
# on the GPU scene graph: Mesa on the test display.
add_test(NAME tst_look_shaders COMMAND tst_look thumbnailIsCutToItsRoundedCorners
    backgroundGridAndGlowsFollowTheLook)
get_test_property(tst_look ENVIRONMENT look_environment)
list(REMOVE_ITEM look_environment "QT_QPA_PLATFORM=offscreen")
set_tests_properties(tst_look_shaders PROPERTIES TIMEOUT 300
    ENVIRONMENT "${look_environment};QT_QPA_PLATFORM=xcb;VIDEOS_EXPECT_SHADERS=1")
# No text item leaves its format to Qt's guess: server text with markup would be drawn as
# markup and the pictures it names fetched.
videos_test(tst_plain_text unit/tst_plain_text.cpp)
target_compile_definitions(tst_plain_text PRIVATE VIDEOS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The screens that show server text, in a window against a loopback server whose texts carry
# markup with a picture on another host.
videos_test(tst_server_text_view ui/tst_server_text_view.cpp Qt6::Quick Qt6::QuickControls2)
