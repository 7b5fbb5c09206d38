# The simulator's sources that build for Windows as they are, relative to sim/:
# the Linux libraries (sim/CMakeLists.txt) and the Windows runner under wine
# (sim/wine/runner) both compile them. Each adds its own platform halves, the
# files named -linux and -win32.
set(simScriptHookSources
  scripthook/Host.cpp
  scripthook/NativeCall.cpp
  scripthook/NativeCatalogue.cpp
  scripthook/ThreadRecords.cpp)
set(simRenderSources
  render/Backdrop.cpp
  render/Canvas.cpp
  render/ContactSheet.cpp
  render/DrawReadings.cpp
  render/FramePicture.cpp
  render/GameHud.cpp
  render/OverlayDraws.cpp
  render/Pictures.cpp
  render/PngFile.cpp
  render/ScreenFilter.cpp
  render/StandInTextures.cpp
  render/Text.cpp
  render/Timeline.cpp)
# Trigonometry of its own, shared by the world and the pictures.
set(simMathSources world/PortableMath.cpp)
set(simWorldSources
  world/World.cpp
  world/WorldNatives.cpp
  world/ScenarioFile.cpp
  world/ScenarioText.cpp
  world/TomlPrescan.cpp
  world/UnreachedEvents.cpp
  trace/JsonText.cpp
  trace/LineBuffer.cpp
  trace/ShortestFloat.cpp
  trace/TraceHeader.cpp
  trace/TraceLines.cpp
  trace/TraceFile.cpp
  trace/QuotedName.cpp
  trace/EventRecords.cpp
  trace/TraceRecorder.cpp)
set(simRunSources run/ScenarioRun.cpp run/SimulatedFrames.cpp run/RunReport.cpp run/PictureSet.cpp
  run/OutputFolder.cpp run/RunGuard.cpp run/ReplayKit.cpp run/Sha256.cpp run/ScratchFolder.cpp
  run/EarlierOutput.cpp)
set(simCliSources cli/SimMain.cpp cli/ProgressBar.cpp)
