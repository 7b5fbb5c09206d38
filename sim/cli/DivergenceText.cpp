/*
 * Puts the result of a trace comparison into words. DescribeDivergence writes the sentence for one
 * divergence, and DescribeFollowingRequest uses it again for the request that came after a
 * different answer. DescribeDiffInOneLine joins the two. The functions only build strings, so they
 * can be called from several threads.
 */
#include "sim/cli/DivergenceText.h"

namespace sim {

namespace {

std::string Place(const DivergentEvent& event) {
  if (!event.frame) {
    return "header";
  }
  return "frame " + std::to_string(*event.frame) + ", event " + std::to_string(event.indexInFrame);
}

// A value absent from the trace reads "nothing", which keeps it apart from a JSON null, printed as
// "null". Strings keep their quotes.
std::string Value(const std::optional<nlohmann::json>& value) {
  return value ? value->dump() : "nothing";
}

std::string Line(const DivergentEvent& event) {
  return "(line " + std::to_string(event.line) + ")";
}

std::string DescribeEnd(const DivergentEvent& ended, const std::string& endedName,
                        const DivergentEvent& goesOn, const std::string& goesOnName) {
  std::string words = endedName + " ends at line " + std::to_string(ended.line);
  if (ended.frame) {
    words += ", frame " + std::to_string(*ended.frame);
  }
  return words + "; " + goesOnName + " goes on at line " + std::to_string(goesOn.line) + ": " +
         Place(goesOn) + ", " + EventSubject(goesOn.event);
}

}  // namespace

std::string DescribeDivergence(const Divergence& divergence, const TraceNames& names) {
  const DivergentEvent& a = divergence.a;
  const DivergentEvent& b = divergence.b;
  // An ended side has no event to name, so the ends are dealt with before anything below reads the
  // events. The trace that ended is passed first, whichever it is.
  if (a.ended) {
    return DescribeEnd(a, names.a, b, names.b);
  }
  if (b.ended) {
    return DescribeEnd(b, names.b, a, names.a);
  }
  std::string side = divergence.side == Side::Answer ? "answer" : "request";
  // A different kind of event or a different native: say what each is.
  if (divergence.path == "event" || divergence.path == "name") {
    return Place(a) + ": " + side + ": " + EventSubject(a.event) + " in " + names.a + " " +
           Line(a) + ", " + EventSubject(b.event) + " in " + names.b + " " + Line(b);
  }
  // Here both sides have the same kind of event and the same native, so the place and subject of
  // the first stand for both and only the values are given twice.
  return Place(a) + ": " + side + " " + EventSubject(a.event) + " " + divergence.path + ": " +
         Value(a.value) + " in " + names.a + " " + Line(a) + ", " + Value(b.value) + " in " +
         names.b + " " + Line(b);
}

std::string QuoteDivergentLines(const Divergence& divergence, const TraceNames& names) {
  std::string lines;
  // The first element fixes the type of the list, which lets the second be written in bare braces.
  // Pointers avoid copying the events.
  for (const auto& [side, name] : {std::pair{&divergence.a, &names.a}, {&divergence.b, &names.b}}) {
    if (!side->ended && !side->text.empty()) {
      lines += "  " + *name + ": " + side->text + "\n";
    }
  }
  return lines;
}

std::string DescribeFollowingRequest(const TraceDiff& diff, const TraceNames& names) {
  // Only a different answer can have a request that follows from it; after a different request or
  // an end, DescribeDivergence has said it all.
  if (!diff.first || diff.first->Ended() || diff.first->side != Side::Answer) {
    return "";
  }
  if (!diff.request) {
    return "then no request of the plug-in differs to the end";
  }
  return "then " + DescribeDivergence(*diff.request, names);
}

std::string DescribeDiffInOneLine(const TraceDiff& diff, const TraceNames& names) {
  if (!diff.first) {
    return "same";
  }
  std::string words = DescribeDivergence(*diff.first, names);
  std::string following = DescribeFollowingRequest(diff, names);
  return following.empty() ? words : words + "; " + following;
}

}  // namespace sim
