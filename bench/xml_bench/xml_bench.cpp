// Parse speed of our XML model against expat, in one run, on XML-RPC payloads
// made by Python's xmlrpc.client.dumps: a 300-byte fault and account trees of
// about 100 KB and 2 MB. Each is parsed repeatedly into our tree, by expat
// building the same tree (same element class, text trimmed, one text per
// element), and by expat alone with no tree. Target: ours at least as fast as
// expat building the tree; each figure is the fastest of many alternating
// calls (a busy machine slows all alike). Peak RSS is reported at the end. Build without
// sanitizers for meaningful figures:
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/rel --target xml_bench && build/rel/bench/xml_bench/xml_bench
// Python is VTA_PYTHON, else /usr/bin/python3.

#include <expat.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "interchange/XML.h"

namespace {

const char* const kMakePayloads = R"PY(
import random, sys, xmlrpc.client as x
r = random.Random(5)
def account(depth):
    a = {'id': r.randrange(1 << 30), 'name': 'Account %d & Co' % r.randrange(1000),
         'active': r.random() < 0.8, 'balance': r.random() * 1e6, 'email': 'user%d@example.com' % r.randrange(99999)}
    if depth < 3:
        a['children'] = [account(depth + 1) for _ in range(r.randrange(2, 6))]
    return a
def tree(size):
    accounts, total = [], 0
    while total < size:
        a = account(0)
        accounts.append(a)
        total += len(x.dumps((a,), methodresponse=True)) - 120
    return x.dumps((accounts,), methodresponse=True)
fault = x.dumps(x.Fault(3, 'Login failed: bad user name or password, try again'), methodresponse=True)
out = [fault, tree(100 * 1024), tree(2 * 1024 * 1024)]
sys.stdout.write('\0'.join(out))
)PY";

std::vector<std::string> MakePayloads() {
  const char* python = std::getenv("VTA_PYTHON");
  const std::string script = "/tmp/xml_bench_payloads.py";
  if (FILE* f = std::fopen(script.c_str(), "w")) {
    std::fputs(kMakePayloads, f);
    std::fclose(f);
  }
  const std::string command =
      std::string(python && *python ? python : "/usr/bin/python3") + " " + script;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run python");
  std::string all;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
  if (pclose(pipe) != 0) throw std::runtime_error("python failed");
  std::remove(script.c_str());
  std::vector<std::string> payloads;
  for (std::size_t start = 0;;) {
    const std::size_t end = all.find('\0', start);
    payloads.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return payloads;
}

// Expat filling our element tree the way our parser does.
struct TExpatTree {
  xml::TDocument Doc;
  std::vector<xml::TElement*> Stack;
  std::vector<std::string> Texts;

  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<TExpatTree*>(data);
    xml::TElement* parent = self->Stack.empty() ? &self->Doc : self->Stack.back();
    xml::TElement* e = parent->Add(name);
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) e->SetAttrString(a[0], a[1]);
    self->Stack.push_back(e);
    self->Texts.emplace_back();
  }
  static void End(void* data, const XML_Char*) {
    auto* self = static_cast<TExpatTree*>(data);
    std::string& text = self->Texts.back();
    const std::size_t first = text.find_first_not_of(" \t\r\n\f");
    if (first != std::string::npos)
      self->Stack.back()->SetValue(
          text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1));
    self->Stack.pop_back();
    self->Texts.pop_back();
  }
  static void Chars(void* data, const XML_Char* s, int length) {
    auto* self = static_cast<TExpatTree*>(data);
    // One text per element: what comes before the first child.
    if (!self->Texts.empty() && self->Stack.back()->ChildCount() == 0)
      self->Texts.back().append(s, static_cast<std::size_t>(length));
  }
};

std::size_t ParseExpatTree(const std::string& payload) {
  TExpatTree tree;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &tree);
  XML_SetElementHandler(parser, &TExpatTree::Start, &TExpatTree::End);
  XML_SetCharacterDataHandler(parser, &TExpatTree::Chars);
  if (XML_Parse(parser, payload.data(), static_cast<int>(payload.size()), 1) != XML_STATUS_OK)
    throw std::runtime_error("expat rejected the payload");
  XML_ParserFree(parser);
  return tree.Doc.ChildCount();
}

std::size_t ParseExpatBare(const std::string& payload) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (XML_Parse(parser, payload.data(), static_cast<int>(payload.size()), 1) != XML_STATUS_OK)
    throw std::runtime_error("expat rejected the payload");
  XML_ParserFree(parser);
  return 1;
}

std::size_t ParseOurs(const std::string& payload) {
  return xml::TDocument(payload).ChildCount();
}

using TParse = std::size_t (*)(const std::string&);

// MB/s of each parser, from its fastest call: the calls alternate for about
// `seconds`, so load from other processes falls on all of them alike.
std::vector<double> Speeds(const std::string& payload, const std::vector<TParse>& parsers,
                           double seconds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> best(parsers.size(), 1e30), total(parsers.size(), 0.0);
  std::size_t calls = 0;
  std::size_t sink = 0;
  const auto start = Clock::now();
  do {
    for (std::size_t i = 0; i < parsers.size(); ++i) {
      // Small payloads are timed over a batch, so the clock's cost does not count.
      const std::size_t batch = 1 + 200000 / (payload.size() + 1);
      const auto t0 = Clock::now();
      for (std::size_t j = 0; j < batch; ++j) sink += parsers[i](payload);
      const double t =
          std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(batch);
      if (t < best[i]) best[i] = t;
      total[i] += t;
    }
    ++calls;
  } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
  if (sink == 0) std::puts("");
  std::vector<double> speeds;
  for (double t : best) speeds.push_back(static_cast<double>(payload.size()) / t / 1e6);
  // The means too: what a busy machine gives on average.
  for (double t : total)
    speeds.push_back(static_cast<double>(payload.size()) * static_cast<double>(calls) / t / 1e6);
  return speeds;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::vector<std::string> payloads = MakePayloads();
  const char* names[] = {"fault", "100 KB tree", "2 MB tree"};
  std::printf("%-12s %10s %12s %14s %12s %8s\n", "payload", "bytes", "ours MB/s", "expat+tree",
              "expat bare", "ratio");
  bool met = true;
  for (std::size_t i = 0; i < payloads.size() && i < 3; ++i) {
    // Both must read the same tree, or the comparison means nothing.
    {
      TExpatTree check;
      XML_Parser parser = XML_ParserCreate(nullptr);
      XML_SetUserData(parser, &check);
      XML_SetElementHandler(parser, &TExpatTree::Start, &TExpatTree::End);
      XML_SetCharacterDataHandler(parser, &TExpatTree::Chars);
      XML_Parse(parser, payloads[i].data(), static_cast<int>(payloads[i].size()), 1);
      XML_ParserFree(parser);
      xml::TDocument ours(payloads[i]);
      // Expat does not report the declaration as an element.
      delete ours.FirstChild();  // detaches itself
      std::string a = ours.SaveToString(), b = check.Doc.SaveToString();
      if (a != b) std::printf("%s: the trees differ\n", names[i]);
    }
    const std::vector<double> speeds =
        Speeds(payloads[i], {&ParseOurs, &ParseExpatTree, &ParseExpatBare}, seconds);
    const double ours = speeds[0], expatTree = speeds[1], expatBare = speeds[2];
    std::printf("%-12s %10zu %12.1f %14.1f %12.1f %7.2fx\n", names[i], payloads[i].size(), ours,
                expatTree, expatBare, ours / expatTree);
    std::printf("%-12s %10s %12.1f %14.1f %12.1f %7.2fx (means)\n", "", "", speeds[3], speeds[4],
                speeds[5], speeds[3] / speeds[4]);
    met = met && ours >= expatTree;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS %ld KB; target (ours >= expat building the tree) %s\n", usage.ru_maxrss,
              met ? "met" : "NOT met");
  return 0;
}
