#pragma once

class QApplication;

// The GUI test main gives every test process its own X server (Xvfb) and one
// QApplication on it, made before the first test and ended after the last.
// The screen is LUMORA_TEST_SCREEN ("WIDTHxHEIGHTxDEPTH", default
// 1024x768x24).
namespace testgui {

// Replaces the process's X server by a new private one whose screen is
// width x height, and the QApplication by a new one on it. Every window is
// closed first. For tests that depend on the screen's size; call
// restoreDefaultXServer() when done so later tests of the same process get the
// default screen again. False when the server does not start.
[[nodiscard]] bool startPrivateXServer(int width, int height);
[[nodiscard]] bool restoreDefaultXServer();

// The application of the running X server.
[[nodiscard]] QApplication* application();

} // namespace testgui
