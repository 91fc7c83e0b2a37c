// vantora-cli xmlrpc as a real process, with Python's xmlrpc as the peer: it
// reads what `encode` writes, writes what `decode` reads, and serves the calls
// of `call` (directly and through a recording proxy).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Python.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Works like the file-format runner, but also feeds `input` to standard input, which `decode -`
// reads.
testsupport::TProgramRun RunCli(const std::vector<std::string>& args,
                                const std::string& input = {}) {
  std::vector<std::string> argv{VTA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv, {}, input);
}

// Random values of every kind, nested up to 6 deep; texts are Windows-1252
// without outer blanks, line feeds or control characters.
const char* kPeerScript = R"PY(
import datetime, json, random, subprocess, sys
import xmlrpc.client as x
cli = sys.argv[1]
r = random.Random(25)
chars = [c for c in bytes(range(0x20, 0x100)).decode('cp1252', 'ignore') if c not in ']\x7f\xa0']
def text(nonempty):
    s = ''.join(r.choice(chars) for _ in range(r.randrange(10) + nonempty)).strip(' ')
    return s or ('k' if nonempty else '')
def value(depth):
    k = r.randrange(8 if depth < 6 else 6)
    if k == 0: return r.randrange(-2**31, 2**31)
    if k == 1: return r.random() < 0.5
    if k == 2: return r.uniform(-1, 1) * 10 ** r.randrange(-12, 20)
    if k in (3, 4): return text(0)
    if k == 5: return x.DateTime(datetime.datetime(r.randrange(1900, 2100), r.randrange(1, 13),
                                r.randrange(1, 29), r.randrange(24), r.randrange(60), r.randrange(60)))
    if k == 6: return [value(depth + 1) for _ in range(r.randrange(4))]
    return {text(1): value(depth + 1) for _ in range(r.randrange(4))}
def to_json(v):
    if isinstance(v, x.DateTime): return {'$dateTime': v.value}
    if isinstance(v, list): return [to_json(i) for i in v]
    if isinstance(v, dict): return {k: to_json(i) for k, i in v.items()}
    return v
def sent(v):  # what arrives after the 15-digit "double" text
    if isinstance(v, float): return float('%.15g' % v)
    if isinstance(v, list): return [sent(i) for i in v]
    if isinstance(v, dict): return {k: sent(i) for k, i in v.items()}
    return v
def canon(v):
    return json.dumps(to_json(v), sort_keys=False)
bad = 0
for i in range(25):
    args = [value(0) for _ in range(r.randrange(1, 4))]
    out = subprocess.run([cli, 'xmlrpc', 'encode', 'm.%d' % i] +
                         [json.dumps(to_json(a)) for a in args], capture_output=True, check=True)
    params, name = x.loads(out.stdout)
    if name != 'm.%d' % i or canon(list(params)) != canon(sent(args)):
        bad += 1; print('encode', i, out.stdout[:200])
for i in range(25):
    v = value(0)
    msg = x.dumps((v,), methodresponse=True).encode('utf-8')
    out = subprocess.run([cli, 'xmlrpc', 'decode', '-'], input=msg, capture_output=True, check=True)
    got = json.loads(out.stdout)
    if got != {'fault': False, 'value': to_json(v)}: bad += 1; print('decode', i, out.stdout[:200])
msg = x.dumps(x.Fault(4, 'bad "password" \u00e9'), methodresponse=True).encode('utf-8')
out = subprocess.run([cli, 'xmlrpc', 'decode', '-'], input=msg, capture_output=True, check=True)
if json.loads(out.stdout) != {'fault': True, 'value': {'faultCode': 4, 'faultString': 'bad "password" \u00e9'}}:
    bad += 1; print('fault', out.stdout)
print('bad', bad)
)PY";

// The script checks 25 random encoded argument lists and 25 random responses against Python's
// xmlrpc.client, plus one fault response. It prints each mismatch and then a count, so on failure
// the mismatches show in the comparison. Date-times travel as objects with a "$dateTime" key.
// Doubles are compared after rounding to 15 significant digits. The fixed seed means every run
// uses the same values.
TEST(XmlRpcCommands, PythonIsThePeerBothWays) {
  EXPECT_EQ(testsupport::RunPython(kPeerScript, {VTA_CLI_PATH}), "bad 0\n");
}

// An echo service and a proxy that records what it is asked and forwards it.
const char* kCallScript = R"PY(
import json, subprocess, sys, threading, http.server, urllib.request
from xmlrpc.server import SimpleXMLRPCServer
import xmlrpc.client as x
cli = sys.argv[1]
echo = SimpleXMLRPCServer(('127.0.0.1', 0), logRequests=False)
echo.register_function(lambda *a: list(a), 'echo')
def fail(code, text): raise x.Fault(code, text)
echo.register_function(fail, 'fail')
threading.Thread(target=echo.serve_forever, daemon=True).start()
port = echo.server_address[1]
seen = []
class Proxy(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_POST(self):
        seen.append((self.requestline, self.headers['Host']))
        body = self.rfile.read(int(self.headers['Content-Length']))
        req = urllib.request.Request(self.path, data=body, headers={'Content-Type': 'text/xml'})
        with urllib.request.urlopen(req) as answer: data = answer.read()
        self.send_response(200); self.send_header('Content-Length', str(len(data)))
        self.end_headers(); self.wfile.write(data)
proxy = http.server.HTTPServer(('127.0.0.1', 0), Proxy)
threading.Thread(target=proxy.serve_forever, daemon=True).start()
def run(*args):
    p = subprocess.run([cli, 'xmlrpc', 'call'] + list(args), capture_output=True)
    return p.returncode, p.stdout.decode(), p.stderr.decode()
url = 'http://127.0.0.1:%d/RPC2' % port
print(run(url, 'echo', '{"a":[1,2.5,"a+b&c=d"],"d":{"$dateTime":"20040307T09:05:03"}}', 'true'))
print(run(url, 'fail', '7', '"Wrong password \u00e4"'))
print(run('--proxy', '127.0.0.1:%d' % proxy.server_address[1], url, 'echo', '"via"'))
print(seen)
)PY";

// The script starts an echo server and a recording proxy on free ports. It prints the (exit code,
// stdout, stderr) tuple of each of the three runs in order, then the request lines and Host
// headers the proxy saw.
TEST(XmlRpcCommands, CallsAServiceDirectlyAndThroughAProxy) {
  const std::string out = testsupport::RunPython(kCallScript, {VTA_CLI_PATH});
  // An echo call prints its arguments as a JSON array, with the date-time kept in its object form.
  // A fault exits 1 and writes "Fault <code>: <text>" to standard error as UTF-8. A call through
  // the proxy behaves like a direct one.
  const std::vector<std::string> expected = {
      "(0, '[{\"a\":[1,2.5,\"a+b&c=d\"],\"d\":{\"$dateTime\":\"20040307T09:05:03\"}},true]\\n', "
      "'')",
      "(1, '', 'Fault 7: Wrong password \xC3\xA4\\n')",
      "(0, '[\"via\"]\\n', '')",
  };
  std::string want;
  for (const auto& line : expected) want += line + "\n";
  // This is an assertion rather than an expectation because the proxy's record is cut from
  // whatever follows this prefix. If the prefix were wrong, that cut would be meaningless.
  ASSERT_TRUE(out.starts_with(want)) << out;
  // The proxy was asked for the absolute target, with the service's name as Host.
  const std::string seen = out.substr(want.size());
  // The echo port changes on every run, so the request line is matched in two parts around it. The
  // second part also fixes HTTP/1.0 and a Host value with no port.
  EXPECT_NE(seen.find("POST http://127.0.0.1:"), std::string::npos) << seen;
  EXPECT_NE(seen.find("/RPC2 HTTP/1.0', '127.0.0.1')]"), std::string::npos) << seen;
}

TEST(XmlRpcCommands, RefusesBadInputWithExitTwo) {
  testsupport::TTempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"xmlrpc", "encode", "m", "null"},
      {"xmlrpc", "encode", "m", "[1,"},
      {"xmlrpc", "encode", "m", "4294967296"},
      {"xmlrpc", "encode", "m", "{\"$dateTime\":\"20040230T00:00:00\"}"},
      {"xmlrpc", "encode", "m", "\"\\u4e2d\""},
      {"xmlrpc", "call", "https://127.0.0.1/RPC2", "m"},
      {"xmlrpc", "call", "--proxy", "nohost", "http://127.0.0.1/RPC2", "m"},
      {"xmlrpc", "decode", dir.Write("a.xml", "<methodResponse><params>")},
      {"xmlrpc", "decode", dir.Write("b.xml", "<value>\xff</value>")},
      {"xmlrpc", "decode", dir.File("missing.xml")},
  };
  for (const auto& args : cases) {
    // The last argument is the one that tells the cases apart.
    SCOPED_TRACE(args.back());
    const auto run = RunCli(args);
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err, "");
  }
  // An unreachable service is the HTTP Error fault.
  const auto run = RunCli({"xmlrpc", "call", "http://127.0.0.1:1/RPC2", "m"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_TRUE(
      run.Err.starts_with("Fault -1: HTTP Error\nvantora-cli: Cannot connect to 127.0.0.1:1"))
      << run.Err;
}

// An endless standard input is refused once past the answer limit, without
// reading it to its end.
TEST(XmlRpcCommands, DecodeStopsReadingAnEndlessStandardInput) {
  // /dev/zero never ends. If the program read it to the end, the 60-second timeout would raise in
  // Python and the printed line would not match. The expected result is exit 2, nothing on
  // standard output, and "answer too large".
  const std::string out = testsupport::RunPython(R"PY(
import subprocess, sys
with open('/dev/zero', 'rb') as zero:
    p = subprocess.run([sys.argv[1], 'xmlrpc', 'decode', '-'], stdin=zero, capture_output=True,
                       timeout=60)
print(p.returncode, repr(p.stdout.decode()), repr(p.stderr.decode()))
)PY",
                                                 {VTA_CLI_PATH});
  EXPECT_EQ(out, "2 '' 'vantora-cli: -: answer too large\\n'\n");
}

// A service that accepts and never answers: Ctrl-C stops the call.
TEST(XmlRpcCommands, CtrlCStopsAStalledCall) {
  // The accepted connection stays open, with no read and no answer, so the call stays blocked.
  // After 0.3 s of waiting, SIGINT must make the process exit with code 1 and the cancel message
  // within 2 seconds.
  const std::string out = testsupport::RunPython(R"PY(
import signal, socket, subprocess, sys, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)
p = subprocess.Popen([sys.argv[1], 'xmlrpc', 'call', 'http://127.0.0.1:%d/' % s.getsockname()[1], 'm'],
                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
conn, _ = s.accept()
time.sleep(0.3)
start = time.time()
p.send_signal(signal.SIGINT)
out, err = p.communicate(timeout=10)
print(p.returncode, repr(out.decode()), repr(err.decode()), time.time() - start < 2)
)PY",
                                                 {VTA_CLI_PATH});
  EXPECT_EQ(out, "1 '' 'vantora-cli: Operation Canceled\\n' True\n");
}

}  // namespace
