/*
 * Serves the viewer's page, with its JSON and PNG answers, over HTTP for a list of runs fixed at
 * construction. The constructor takes the runs, sets up their picture sources and registers the
 * routes; Bind must then come before Serve, since requests are refused until the names are set. A
 * handler for one run resolves the run first and its parameters next. The helpers that return null
 * or nullopt have already written the refusal, so the handler just returns. Handlers can overlap
 * on connection threads, so the lane cache they fill has a mutex.
 */
#include "sim/view/ViewServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/run/ScratchFolder.h"
#include "sim/scripthook/NativeCatalogue.h"
#include "sim/trace/WholeNumber.h"
#include "sim/view/ClientSocket.h"
#include "sim/view/ConnectionServer.h"
#include "sim/view/FramePictures.h"
#include "sim/view/LaneSeries.h"
#include "sim/view/ListeningNames.h"
#include "sim/view/PageFiles.h"
#include "sim/view/ServerRules.h"
#include "sim/view/ServingLife.h"
#include "sim/view/TracedPictures.h"

namespace sim::view {

namespace {

using Json = nlohmann::json;

// Enough for a chart as wide as a screen, whatever the length of the run.
constexpr std::size_t timelineBuckets = 4000;

// None leaves the switch and shares the final return, so a value outside the enum also reads as
// "none".
const char* PictureSourceName(PictureSource source) {
  switch (source) {
    case PictureSource::Kit:
      return "kit";
    case PictureSource::TraceState:
      return "trace";
    case PictureSource::TraceDraws:
      return "draws";
    case PictureSource::None:
      break;
  }
  return "none";
}

Json RunJson(const ViewedRun& run) {
  return Json{{"name", run.name.string()},
              {"first", run.index.FirstFrame()},
              {"last", run.index.LastFrame()},
              {"pictures", run.pictures != PictureSource::None},
              {"picture_source", PictureSourceName(run.pictures)}};
}

Json PlaceJson(const DivergencePlace& place) {
  return Json{{"frame", place.frame ? Json(*place.frame) : Json(nullptr)},
              {"event", place.eventInFrame},
              {"event_b", place.eventInFrameB},
              {"field", place.field},
              {"side", place.side},
              {"words", place.words}};
}

// Null both for a view without a comparison and for two runs that do not part. RangesJson tells
// these apart: its argument is set whenever there was a comparison.
Json DivergenceJson(const std::optional<RunDivergence>& divergence) {
  if (!divergence) {
    return nullptr;
  }
  return Json{{"first", PlaceJson(divergence->first)},
              {"request", divergence->request ? PlaceJson(*divergence->request) : Json(nullptr)}};
}

Json RangesJson(const std::optional<DivergentRanges>& divergences) {
  if (!divergences) {
    return nullptr;
  }
  Json ranges = Json::array();
  for (const FrameRange& range : divergences->ranges) {
    ranges.push_back({{"from", range.from}, {"to", range.to}});
  }
  return Json{{"ranges", ranges}, {"more", divergences->more}};
}

const char* KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int:
      return "int";
    case ArgKind::Uint:
      return "uint";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::Text:
      return "text";
    case ArgKind::Handle:
      return "handle";
    case ArgKind::OutInt:
      return "out int";
    case ArgKind::OutFloat:
      return "out float";
    case ArgKind::OutHandle:
      return "out handle";
  }
  return "";
}

// The catalogue's natives with the kinds of their slots, for the page's record view.
Json Natives() {
  Json natives = Json::array();
  for (const NativeInfo& native : NativeCatalogue()) {
    Json kinds = Json::array();
    for (ArgKind kind : native.args) {
      kinds.push_back(KindName(kind));
    }
    natives.push_back(Json{{"name", native.name}, {"args", kinds}, {"names", native.argNames}});
  }
  return natives;
}

// The window of frames a chart asks for: ?from=F&to=G&buckets=N, each optional.
std::optional<FrameWindow> WindowOf(const ViewedRun& run, const httplib::Request& request,
                                    httplib::Response& response) {
  // Starts as the whole run at the finest bucketing, so a parameter left out keeps its default.
  // The first field stays the run's first frame, whatever `from` says, because samples are counted
  // from there.
  FrameWindow window{run.index.FirstFrame(), run.index.FirstFrame(), run.index.LastFrame(),
                     timelineBuckets};
  // The pairs point into window, so one loop reads both bounds. Only their form is tested here,
  // not, as FrameOf does, whether the run holds the frame.
  for (auto [name, field] : {std::pair{"from", &window.from}, std::pair{"to", &window.to}}) {
    if (request.has_param(name)) {
      std::optional<std::uint64_t> frame =
          WholeNumber<std::uint64_t>(request.get_param_value(name));
      if (!frame) {
        Refuse(response, 400, std::string(name) + " must be a frame number");
        return std::nullopt;
      }
      *field = *frame;
    }
  }
  if (request.has_param("buckets")) {
    std::optional<std::uint64_t> buckets =
        WholeNumber<std::uint64_t>(request.get_param_value("buckets"));
    // Zero is refused along with anything above the limit, which bounds the size of an answer:
    // 4000 passes, 4001 does not.
    if (!buckets || *buckets == 0 || *buckets > timelineBuckets) {
      Refuse(response, 400,
             "buckets must be a number from 1 to " + std::to_string(timelineBuckets));
      return std::nullopt;
    }
    window.buckets = static_cast<std::size_t>(*buckets);
  }
  return window;
}

}  // namespace

// Members are destroyed in reverse order, so the pictures go before the replay queue and the
// scratch folder they were given. Keep those two declared above them.
struct ViewServer::Impl {
  // Must not grow or be reordered after the constructor: handlers hold pointers into it and work
  // out a run's number from its address.
  std::vector<ViewedRun> runs;
  ScratchFolder scratch{"halvenor-view"};
  ReplayQueue replays;
  std::vector<std::unique_ptr<FramePictures>> pictures;  // null for a run with no kit
  std::vector<std::unique_ptr<TracedPictures>> traced;   // for a run drawn from its trace
  std::optional<RunDivergence> divergence;
  std::optional<DivergentRanges> divergences;
  // The lanes users added, by run and path: each read once.
  std::mutex lanesMutex;
  // Shared pointers let a handler go on reading a lane after the lock is released.
  std::map<std::pair<std::size_t, std::string>, std::shared_ptr<const LaneSeries>> lanes;
  ConnectionServer server;
  ServingLife life;
  std::optional<ListeningNames> names;

  // The run named by the route's first number, or a 404 and null.
  const ViewedRun* RunOf(const httplib::Request& request, httplib::Response& response) const {
    // The pattern lets any path segment through, so text that is no number ends in the same 404 as
    // a number past the last run.
    std::optional<std::uint64_t> run = WholeNumber<std::uint64_t>(request.matches[1].str());
    if (!run || *run >= runs.size()) {
      Refuse(response, 404, "no such run");
      return nullptr;
    }
    return &runs[*run];
  }

  // The frame in the text, or a 400 saying what frames there are.
  static std::optional<std::uint64_t> FrameOf(const ViewedRun& run, const std::string& text,
                                              httplib::Response& response) {
    // Serves both the frame in a path and the `from` parameter of Calls, hence the text instead of
    // the request.
    std::optional<std::uint64_t> frame = WholeNumber<std::uint64_t>(text);
    if (!frame || !run.index.Holds(*frame)) {
      Refuse(response, 400,
             "frame must be a number from " + std::to_string(run.index.FirstFrame()) + " to " +
                 std::to_string(run.index.LastFrame()));
      return std::nullopt;
    }
    return frame;
  }

  using Request = httplib::Request;
  using Response = httplib::Response;

  void Routes() {
    // The rules keep a reference to names, which is still empty here; Bind fills it, and until
    // then their handler answers 404.
    KeepToServerRules(server, names);
    for (const PageFile& file : PageFiles()) {
      // The index page is served at "/" and not under its own name. The handler keeps a reference
      // to file, so what PageFiles returns must live as long as the server.
      server.Get(file.path == "/index.html" ? "/" : std::string(file.path),
                 [&file](const Request&, Response& response) {
                   response.set_content(file.bytes.data(), file.bytes.size(),
                                        std::string(file.contentType).c_str());
                 });
    }
    Route("/api/runs", &Impl::Runs);
    Route(R"(/api/runs/([^/]+)/timeline)", &Impl::Timeline);
    Route(R"(/api/runs/([^/]+)/frames/([^/]+)/events)", &Impl::Events);
    Route(R"(/api/runs/([^/]+)/frames/([^/]+)/picture\.png)", &Impl::Picture);
    Route(R"(/api/runs/([^/]+)/calls)", &Impl::Calls);
    Route(R"(/api/runs/([^/]+)/marks)", &Impl::Marks);
    Route(R"(/api/runs/([^/]+)/lane)", &Impl::Lane);
    Route(R"(/api/runs/([^/]+)/handles)", &Impl::Handles);
  }

  // Registers a handler with the error handling the API routes share. PictureRefused is caught
  // first because it brings its own status; any other std::runtime_error becomes a 500 with its
  // message.
  void Route(const char* pattern, void (Impl::*answer)(const Request&, Response&)) {
    server.Get(pattern, [this, answer](const Request& request, Response& response) {
      try {
        (this->*answer)(request, response);
      } catch (const PictureRefused& refused) {
        Refuse(response, refused.status, refused.what());
      } catch (const std::runtime_error& error) {
        Refuse(response, 500, error.what());
      }
    });
  }

  void Runs(const Request&, Response& response) {
    Json list = Json::array();
    for (const ViewedRun& run : runs) {
      list.push_back(RunJson(run));
    }
    SendJson(response, Json{{"runs", list},
                            {"divergence", DivergenceJson(divergence)},
                            {"divergences", RangesJson(divergences)},
                            {"natives", Natives()}});
  }

  void Timeline(const Request& request, Response& response) {
    if (const ViewedRun* run = RunOf(request, response)) {
      if (std::optional<FrameWindow> window = WindowOf(*run, request, response)) {
        SendJson(response, run->series.Bucketed(*window));
      }
    }
  }

  // Buckets of the window holding a call of any of the natives named.
  void Marks(const Request& request, Response& response) {
    const ViewedRun* run = RunOf(request, response);
    if (run == nullptr) {
      return;
    }
    std::vector<std::string> natives;
    const std::string named = request.get_param_value("natives");
    // Cuts the list at its commas: "GET_TEXTURE,DRAW_RECT" gives the first name and leaves
    // "DRAW_RECT", then nothing, which ends the loop. The views point into `named`, so it has to
    // be a local that outlives them, while natives holds copies. An empty parameter gives an empty
    // list, which is not refused here.
    for (std::string_view rest = named; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      natives.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
      if (!FrameIndex::KnowsNative(natives.back())) {
        Refuse(response, 400,
               "natives must be names of natives the simulator knows, apart by commas");
        return;
      }
    }
    if (std::optional<FrameWindow> window = WindowOf(*run, request, response)) {
      SendJson(response, run->index.CallBuckets(natives, *window));
    }
  }

  void Lane(const Request& request, Response& response) {
    const ViewedRun* run = RunOf(request, response);
    if (run == nullptr) {
      return;
    }
    std::optional<FrameWindow> window = WindowOf(*run, request, response);
    if (!window) {
      return;
    }
    // std::invalid_argument is not a std::runtime_error, so Route would not catch it. Here it
    // becomes a 400, the client's mistake, while a runtime error goes on to Route's 500.
    try {
      SendJson(response, LaneOf(*run, request.get_param_value("path"))->Bucketed(*window));
    } catch (const std::invalid_argument& error) {
      Refuse(response, 400, error.what());
    }
  }

  // Returns the cached lane or reads it from the trace. The read happens between two locks, so a
  // long one does not hold up requests for other lanes. Two requests for the same new lane may
  // both read it; try_emplace keeps the first stored and both get that one. A read that throws
  // stores nothing, so the path is tried afresh next time.
  std::shared_ptr<const LaneSeries> LaneOf(const ViewedRun& run, const std::string& path) {
    // The run's number is its distance from the start of runs, so the argument must be an element
    // of that vector and not a copy.
    const std::pair key{static_cast<std::size_t>(&run - runs.data()), path};
    {
      std::lock_guard lock(lanesMutex);
      if (auto found = lanes.find(key); found != lanes.end()) {
        return found->second;
      }
    }
    // Both ends count, hence the 1: frames 10 to 14 are 5 frames.
    auto lane = std::make_shared<const LaneSeries>(
        run.trace, run.index.FirstFrame(), run.index.LastFrame() - run.index.FirstFrame() + 1,
        path);
    std::lock_guard lock(lanesMutex);
    return lanes.try_emplace(key, std::move(lane)).first->second;
  }

  void Handles(const Request& request, Response& response) {
    if (const ViewedRun* run = RunOf(request, response)) {
      SendJson(response, run->handles.Described());
    }
  }

  void Events(const Request& request, Response& response) {
    const ViewedRun* run = RunOf(request, response);
    if (run == nullptr) {
      return;
    }
    if (std::optional<std::uint64_t> frame = FrameOf(*run, request.matches[2], response)) {
      SendJson(response, Json{{"frame", *frame},
                              {"first_line", run->index.Span(*frame).firstLine},
                              {"lines", FrameLines(*run, *frame)}});
    }
  }

  void Picture(const Request& request, Response& response) {
    const ViewedRun* run = RunOf(request, response);
    if (run == nullptr) {
      return;
    }
    // The same index finds the run's entries in pictures and traced, which the constructor fills
    // in step with runs.
    const auto at = static_cast<std::size_t>(run - runs.data());
    FramePictures* drawn = pictures[at].get();
    const TracedPictures* fromTrace = traced[at].get();
    // Tested before the frame is read, so a run without pictures answers 404 even for a bad frame
    // number.
    if (drawn == nullptr && fromTrace == nullptr) {
      Refuse(response, 404, "no pictures: " + run->name.string() + " keeps no replay kit");
      return;
    }
    if (std::optional<std::uint64_t> frame = FrameOf(*run, request.matches[2], response)) {
      // A replay kit goes before the trace when a run has both; the frame's lines are fetched only
      // for a picture drawn from the trace.
      response.set_content(drawn != nullptr ? drawn->Picture(*frame, ClientSocketOf(request))
                                            : fromTrace->Picture(*frame, FrameLines(*run, *frame)),
                           "image/png");
    }
  }

  void Calls(const Request& request, Response& response) {
    const ViewedRun* run = RunOf(request, response);
    if (run == nullptr) {
      return;
    }
    const std::string native = request.get_param_value("native");
    if (!FrameIndex::KnowsNative(native)) {
      Refuse(response, 400, "native must be the name of one the simulator knows");
      return;
    }
    const std::string direction = request.get_param_value("direction");
    // Other words are refused here, so the choice below can take anything that is not "next" as
    // "previous".
    if (direction != "next" && direction != "previous") {
      Refuse(response, 400, "direction must be next or previous");
      return;
    }
    if (std::optional<std::uint64_t> from =
            FrameOf(*run, request.get_param_value("from"), response)) {
      std::optional<std::uint64_t> found = run->index.FindCall(
          native, *from, direction == "next" ? Direction::Next : Direction::Previous);
      // Finding no further call is a normal answer with a null frame, not an error.
      SendJson(response, Json{{"frame", found ? Json(*found) : Json(nullptr)}});
    }
  }
};

ViewServer::ViewServer(std::vector<ViewedRun> runs, std::optional<RunComparison> comparison,
                       const std::filesystem::path& simulator)
    : impl_(std::make_unique<Impl>()) {
  // Moved in before the loop, which takes references to the runs where they will stay.
  impl_->runs = std::move(runs);
  if (comparison) {
    impl_->divergence = std::move(comparison->first);
    impl_->divergences = std::move(comparison->ranges);
  }
  // Each turn adds exactly one entry to pictures and one to traced, null where there is no such
  // source. Skipping a run would shift the entries of those after it.
  for (std::size_t at = 0; at < impl_->runs.size(); ++at) {
    const ViewedRun& run = impl_->runs[at];
    std::unique_ptr<FramePictures> drawn;
    if (run.kit) {
      // Each run with a kit gets a folder of its own, such as "run-0", so that the files of two
      // runs do not mix.
      const std::filesystem::path scratch = impl_->scratch.path() / ("run-" + std::to_string(at));
      std::filesystem::create_directory(scratch);
      drawn = std::make_unique<FramePictures>(simulator, *run.kit, scratch, impl_->replays);
    }
    impl_->pictures.push_back(std::move(drawn));
    const bool fromTrace =
        run.pictures == PictureSource::TraceState || run.pictures == PictureSource::TraceDraws;
    impl_->traced.push_back(fromTrace ? std::make_unique<TracedPictures>(run.textures) : nullptr);
  }
  impl_->Routes();
}

// Defined here, where Impl is a complete type, as deleting it through the pointer requires.
ViewServer::~ViewServer() = default;

int ViewServer::Bind(const std::string& host, int port) {
  int bound = 0;
  // If binding throws, names stays empty. For port 0, `bound` comes back as the port that was
  // picked, which is what the caller needs to know.
  impl_->names.emplace(BindServer(impl_->server, host, port, bound));
  return bound;
}

void ViewServer::Serve() {
  impl_->life.Serve(impl_->server);
}

void ViewServer::Stop() {
  // The replays first: the requests waiting for them then end at once.
  impl_->replays.Stop();
  // Runs without a kit have a null entry here.
  for (const std::unique_ptr<FramePictures>& pictures : impl_->pictures) {
    if (pictures) {
      pictures->EndReplays();
    }
  }
  // Comes last, once the replays have been told to end, so that it does not wait on requests held
  // up by them.
  impl_->life.Stop(impl_->server);
}

}  // namespace sim::view
