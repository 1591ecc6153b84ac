#!/usr/bin/env python3
"""HTTP_REQUEST and GET_PROXY_SETTINGS through the real host, against real servers on loopback.

usage: http_test.py [--tavhost PROGRAM] [--wine] [unittest arguments]
"""
import argparse
import os
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import certificates  # noqa: E402
import waiting  # noqa: E402
import wine  # noqa: E402
from server import RAW, RAW_WHOLE, EndlessProxy, KeepingServer, Proxy, Server  # noqa: E402

program = []
on_windows = False

differences = []  # what is otherwise on Windows, or under Wine alone


def differs(what):
    """To be said at the end of a run."""
    differences.append(what)


def environment(more=None):
    """Without the proxies of whoever runs the tests."""
    return {**{name: value for name, value in os.environ.items()
               if not name.lower().endswith("_proxy")}, **(more or {})}


def run(*args, env=None, expect=0, timeout=60):
    done = wine.run([*program, *args], timeout=timeout, stdin=subprocess.DEVNULL,
                    env=environment(env))
    if expect is not None and done.returncode != expect:
        raise AssertionError(f"exit code {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done


def send(*commands, **options):
    return run("send", *commands, **options).stdout.decode(errors="surrogateescape").replace("\r\n", "\n")


class Case(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def request(self, path, parameters="", **options):
        url = path if path.startswith("http") else self.server.url + path
        return send(f'HTTP_REQUEST "{url}" {parameters}', **options)

    def replies(self, paths, parameters=("",)):
        """Pairs of what was asked and its reply, all from one process."""
        asked = [(path, more) for path in paths for more in parameters]
        lines = send(*(f'HTTP_REQUEST "{p if "://" in p else self.server.url + p}" {more}'
                       for p, more in asked)).split("\n")
        self.assertEqual(len(lines), len(asked) + 1)
        for (path, more), line in zip(asked, lines):
            with self.subTest(path + " " + more):
                yield path, line + "\n"

    def assertFails(self, reply, code=1):
        self.assertEqual(reply, f" ecode:{code}\n")

    def assertResponse(self, reply, literal):
        self.assertIn(f' response:"{literal}" header:"HTTP/1.', reply)
        self.assertTrue(reply.endswith(" ecode:0\n"), reply)


class Answers(Case):
    def test_order_and_text(self):
        reply = self.request("/text")
        self.assertResponse(reply, "grüße ✓")
        self.assertTrue(reply.endswith(' charset:"utf-8" host:"127.0.0.1" ecode:0\n'), reply)

    def test_charsets(self):
        texts = {"latin1": "grüße", "quoted": "grüße", "sjis": "日本", "utf16bom": "grüße",
                 "utf8bom": "grüße", "plain": "grüße", "1252": "“grüße” €", "unknown": "grüße",
                 "badutf8": "a\ufffdb", "utf32": "grüße", "utf32bom": "grüße",
                 "utf32le": "grüße", "utf32mark": "grüße", "utf32bigmark": "grüße"}
        for path, reply in self.replies(["/encoded/" + name for name in texts]):
            self.assertResponse(reply, texts[path.rpartition("/")[2]])

    def test_charset_as_sent(self):
        self.assertIn(' charset:"Shift_JIS"', self.request("/encoded/sjis"))
        self.assertIn(' charset:""', self.request("/encoded/plain"))

    def test_binary_is_exact(self):
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "get.tav")
            with open(script, "w") as file:
                file.write('HTTP_REQUEST (args[0]) binary\nprint ecode\n'
                           'FWRITE file:"got" text:(response) binary\n')
            run("run", script, self.server.url + "/bytes")
            with open(os.path.join(folder, "got"), "rb") as file:
                self.assertEqual(file.read(), bytes(range(256)) * 4)

    def test_any_complete_answer_succeeds(self):
        texts = {"/no-such-page": "no such page", "/nothing": "", "/chunked": "hello world",
                 "/until-close": "to the end", "/same-lengths": "ok"}
        for path, reply in self.replies(texts):
            self.assertResponse(reply, texts[path])

    def test_interim_answers_leave_no_header(self):
        reply = self.request("/continue")
        if on_windows:
            differs("Wine hands on an interim answer as the last one; the request fails")
            return self.assertFails(reply)
        self.assertResponse(reply, "after")
        self.assertNotIn("Early", reply)

    def test_content_encoding(self):
        self.assertIn("Accept-Encoding: ", self.request("/echo"))
        for _, reply in self.replies(["/gzip", "/gzip/twice", "/deflate", "/deflate/bare",
                                      "/identity"]):
            self.assertResponse(reply, "packed " * 100)

    def test_large(self):
        reply = send(f'HTTP_REQUEST "{self.server.url}/large/4"')
        self.assertGreater(len(reply), 4 << 20)
        self.assertTrue(reply.endswith(" ecode:0\n"))


class Connections(Case):
    def setUp(self):
        self.keeping = KeepingServer()
        self.addCleanup(self.keeping.close)

    def ask(self, then):
        """What two requests over one connection get, `then` being done in between."""
        self.server.then = then
        lines = send(f'HTTP_REQUEST "{self.keeping.url}"',
                     f'HTTP_REQUEST "{self.server.url}/then"',
                     f'HTTP_REQUEST "{self.keeping.url}"').splitlines()
        return [line.split('"')[1] for line in lines if "ecode:0" in line]

    def test_they_are_kept(self):
        self.assertEqual(self.ask(lambda: None), ["1", "done", "2"])

    def test_one_that_was_closed_is_not_used(self):
        self.assertEqual(self.ask(lambda: self.keeping.connections[0].shutdown(socket.SHUT_WR)),
                         ["1", "done", "1"])

    def test_an_answer_to_no_request_is_nobodys(self):
        stray = b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray"
        for answer in [stray, stray * 10000, b"x"]:
            self.keeping.connections.clear()
            got = self.ask(lambda: self.keeping.connections[0].sendall(answer))
            if on_windows:
                differs("Wine may take what came unasked for the answer to the next request")
                self.assertEqual(got[:2], ["1", "done"])
            else:
                self.assertEqual(got, ["1", "done", "1"])


class Verbs(Case):
    def echoed(self, parameters=""):
        return self.request("/echo", parameters)

    def test_verbs_go_unchanged(self):
        self.assertIn('response:"GET /echo HTTP/1.1', self.echoed())
        self.assertIn('response:"get /echo HTTP/1.1', self.echoed('verb:"get"'))
        self.assertIn('response:"DELETE /echo HTTP/1.1', self.echoed('verb:"DELETE"'))
        self.assertIn('response:"GET /echo HTTP/1.1', self.echoed('verb:""'))

    def test_post_has_no_body(self):
        reply = self.echoed('verb:"POST"')
        self.assertIn('response:"POST /echo', reply)
        self.assertIn("Content-Length: 0", reply)

    def test_head(self):
        self.assertResponse(self.request("/text", 'verb:"HEAD"'), "")

    def test_bad_verbs_send_nothing(self):
        before = self.server.count("/echo")
        verbs = ["GET /x", "A\\nB", "A B", "\\x01", "GÉT"]
        for _, reply in self.replies(["/echo"], [f'verb:"{verb}"' for verb in verbs]):
            self.assertFails(reply)
        self.assertEqual(self.server.count("/echo"), before)

    def test_target_outside_ascii(self):
        self.assertIn("GET /echo?q=%C3%A9 HTTP/1.1", self.request("/echo?q=é#part"))


class Urls(Case):
    def test_malformed_urls(self):
        urls = ["", "x", "//host/", "ftp://127.0.0.1/", "http://", "http://host:99999/",
                "http://ho st/", "http://127.0.0.1/a b", "http://127.0.0.1/\\n", "http:///x",
                "http://[::1/", "http://a:b:c/", "http://host:0/",
                "http://me%00you:secret@127.0.0.1/"]
        replies = send(*(f'HTTP_REQUEST "{url}"' for url in urls)).splitlines()
        self.assertEqual(len(replies), len(urls))
        for url, reply in zip(urls, replies):
            with self.subTest(url):
                self.assertEqual(reply, " ecode:-1")

    def test_unreachable(self):
        with socket.create_server(("127.0.0.1", 0)) as unused:
            port = unused.getsockname()[1]
        self.assertFails(send(f'HTTP_REQUEST "http://127.0.0.1:{port}/"'))

    def test_main_value_is_checked(self):
        for command in ["HTTP_REQUEST", "HTTP_REQUEST 5"]:
            done = run("send", command, expect=1)
            self.assertIn(b" error:", done.stdout)
            self.assertNotIn(b"ecode", done.stdout)


class Redirects(Case):
    def test_up_to_twenty(self):
        self.assertResponse(self.request("/redirect/19"), "grüße ✓")
        self.assertFails(self.request("/redirect/20"))
        self.assertFails(self.request("/loop"))

    def test_relative(self):
        self.assertIn("GET /echo?x=1 HTTP/1.1", self.request("/relative/deep"))

    def test_see_other_fetches(self):
        self.assertIn('response:"GET /echo', self.request("/see-other", 'verb:"POST"'))

    def test_only_http(self):
        self.assertFails(self.request("/to?ftp://127.0.0.1/"))
        self.assertFails(self.request("/to?file:///etc/passwd"))

    def test_credentials_stay_with_their_host(self):
        base = f"http://user:secret@127.0.0.1:{self.server.port}"
        self.assertIn("Authorization: Basic", self.request(f"{base}/echo"))
        self.assertIn("Authorization: Basic", self.request(f"{base}/to?/echo"))
        elsewhere = f"http://localhost:{self.server.port}/echo"
        reply = self.request(f"{base}/to?{elsewhere}")
        self.assertResponse_or_fail(reply)
        self.assertNotIn("Authorization", reply)

    def assertResponse_or_fail(self, reply):
        self.assertIn("GET /echo", reply)


class Faults(Case):
    def test_broken_answers_fail(self):
        for path, reply in self.replies([
                "/short", "/bad-chunk", "/cut-chunk", "/two-lengths", "/both", "/bad-length",
                "/old", "/hang-up", "/long-header/310", "/gzip/cut",
                "/gzip/broken", "/other-encoding"]):
            if on_windows and "chunk" in path:
                differs(f"Wine takes broken chunks for the end of an answer ({path})")
            else:
                self.assertFails(reply)

    TAKEN_BY_WINE = ("no-last-chunk", "cut-last-chunk", "cut-trailer", "chunk-beyond-64-bits")

    def test_answers_that_break_off_fail(self):
        broken = [name for name in RAW if name not in RAW_WHOLE]
        for path, reply in self.replies(["/raw/" + name for name in broken]):
            if on_windows and path.rpartition("/")[2] in self.TAKEN_BY_WINE:
                differs(f"Wine takes broken chunks for the end of an answer ({path})")
            else:
                self.assertFails(reply)

    def test_seldom_seen_answers_are_whole(self):
        for path, reply in self.replies(["/raw/" + name for name in RAW_WHOLE]):
            if on_windows and ("folded" in path or "field-like" in path):
                differs(f"Wine takes a field that it cannot read for the end of the header ({path})")
                self.assertFails(reply)
            else:
                self.assertResponse(reply, "" if "packed" in path else "hello")

    def test_a_trailer_is_no_header(self):
        reply = self.request("/raw/trailer")
        self.assertNotIn("Trailing", reply)
        self.assertIn(' charset:""', reply)
        before = self.server.count("/echo")
        self.assertIn("302 Found", self.request("/raw/redirecting-trailer"))
        self.assertEqual(self.server.count("/echo"), before)

    def test_the_header_is_as_it_came(self):
        if on_windows:
            return differs("Wine takes a field that it cannot read for the end of the header")
        self.assertIn("X-First: 1", self.request("/raw/field-like-a-status"))

    def test_a_trailer_within_limits(self):
        self.assertResponse(self.request("/long-trailer/90"), "ok")
        if on_windows:
            return differs("WinHTTP leaves trailers out, however long they are")
        self.assertFails(self.request("/long-trailer/310"))

    def test_endless_header(self):
        begin = time.monotonic()
        # Wine knows no limit of a header's size; the one of time ends it.
        limits = 'timeouts:"500;500;500;500"' if on_windows else ""
        self.assertFails(self.request("/endless-header", limits))
        self.assertLess(time.monotonic() - begin, 5)

    def test_lines_of_a_header_have_limits_too(self):
        self.assertResponse(self.request("/long-line/99"), "ok")
        if on_windows:
            return differs("only the whole header has a limit")
        self.assertFails(self.request("/long-line/110"))

    def test_header_within_its_limit(self):
        self.assertResponse(self.request("/long-header/90"), "ok")

    def test_body_limit(self):
        for _, reply in self.replies(["/bomb/260"], ["binary"]):
            self.assertFails(reply)

    def test_silence_ends(self):
        for path in ["/silent", "/stall"]:
            with self.subTest(path):
                begin = time.monotonic()
                self.assertFails(self.request(path, 'timeouts:"400;400;400;400"'))
                self.assertLess(time.monotonic() - begin, 8)

    def test_dripping_ends(self):
        begin = time.monotonic()
        self.assertFails(self.request("/drip", 'timeouts:"300;300;300;300"'))
        self.assertLess(time.monotonic() - begin, 8)

    def test_redirects_share_the_time_of_the_attempt(self):
        begin = time.monotonic()
        self.assertFails(self.request("/late-redirect/15", 'timeouts:"300;300;300;300"'))
        self.assertLess(time.monotonic() - begin, 2.5)
        self.assertResponse(self.request("/late-redirect/3", 'timeouts:"300;300;300;300"'), "ok")

    def test_a_line_may_come_piece_by_piece(self):
        if on_windows:
            return differs("the header as a whole counts as one piece of the answer")
        limits = 'timeouts:"1000;1000;1000;1000"'
        self.assertResponse(self.request("/slow-line", limits), "ok")

    def test_retry_counts_further_attempts(self):
        self.assertFails(self.request("/flaky/2", "retry:1"))
        self.assertEqual(self.server.count("/flaky/2"), 2)
        self.assertResponse(self.request("/flaky/2"), "at last")
        self.assertResponse(self.request("/flaky/3", "retry:3"), "at last")
        self.assertFails(self.request("/hang-up", "retry:500"))
        # 10 more at most; the system may try one of them again by itself.
        self.assertIn(self.server.count("/hang-up"), range(1 + 10, 1 + 12 + 1))

    def test_no_retry_by_default(self):
        before = self.server.count("/hang-up")
        self.assertFails(self.request("/hang-up"))
        self.assertEqual(self.server.count("/hang-up"), before + 1)

    def test_stop_ends_a_request(self):
        """An interrupt reaches programs under Wine as Ctrl-C does."""
        for path in ["/silent", "/stall", "/drip"]:
            with self.subTest(path):
                before = self.server.count(path)
                pending = self.server.pending.count(path)
                script = f'try {{ HTTP_REQUEST "{self.server.url}{path}" retry:5 }} catch e {{ }}'
                with subprocess.Popen([*program, "run", "-e", script],
                                      stdin=subprocess.DEVNULL) as process:
                    waiting.until(lambda: self.server.pending.count(path) > pending,
                                  "the answer begins")
                    begin = time.monotonic()
                    process.send_signal(signal.SIGINT)
                    self.assertEqual(process.wait(timeout=5), 130)
                    self.assertLess(time.monotonic() - begin, 1)
                self.assertEqual(self.server.count(path), before + 1)

    def test_the_end_of_the_time_ends_a_request(self):
        before = self.server.count("/silent")
        with subprocess.Popen([*program, "run", "--timeout", "0.5", "-e",
                               f'HTTP_REQUEST "{self.server.url}/silent"'],
                              stdin=subprocess.DEVNULL, stderr=subprocess.PIPE) as process:
            waiting.until(lambda: self.server.count("/silent") > before, "the request comes")
            begin = time.monotonic()
            self.assertIn(b"stopped after 0.5 s", process.communicate(timeout=10)[1])
            self.assertEqual(process.returncode, 124)
            self.assertLess(time.monotonic() - begin, 0.5 + 1)


class Calls(Case):
    """What the command asks of the client, by the trace."""

    def trace(self, parameters):
        each = [parameters] if isinstance(parameters, str) else parameters
        done = run("send", "--trace", "-",
                   *(f'HTTP_REQUEST "{self.server.url}/text" {more}' for more in each))
        return [line for line in done.stderr.decode().splitlines() if "TavHTTPClient" in line]

    def calls(self, parameters, name):
        return [line.split("::", 1)[1] for line in self.trace(parameters) if "::" + name in line]

    def test_timeouts(self):
        wanted = {"5000": "5000, 60000, 30000, 30000", "": "0, 60000, 30000, 30000",
                  ";;;": "0, 0, 0, 0", "1;2;3;4;5": "1, 2, 3, 4",
                  "x;-1;3": "0, 4294967295, 3, 30000", "-1;5": "4294967295, 5, 30000, 30000"}
        calls = self.calls([f'timeouts:"{text}"' for text in wanted], "SetTimeouts")
        self.assertEqual(calls, [f"SetTimeouts({numbers}) -> true" for numbers in wanted.values()])

    def test_absent_parameters_set_nothing(self):
        lines = self.trace("")
        for name in ["SetTimeouts", "SetRetryTimes", "SetProxy"]:
            self.assertFalse([line for line in lines if name in line], lines)

    def test_sequence(self):
        names = [line.split("::", 1)[1].split("(")[0] for line in self.trace("retry:2")]
        self.assertEqual(names, ["TavHTTPClient", "SetRetryTimes", "SendHttpRequest",
                                 "GetResponseContent", "GetResponseHeader", "GetResponseCharset",
                                 "GetRequestHost", "~TavHTTPClient"])
        self.assertIn('TavHTTPClient#1::SendHttpRequest("GET", false) -> true', self.trace(""))

    def test_secrets_stay_out(self):
        done = run("send", "--trace", "-", f'HTTP_REQUEST "{self.server.url}/text" '
                   'proxy:"127.0.0.1:1" proxyuser:"me" proxypw:"s3cret"')
        calls = [line for line in done.stderr.decode().splitlines() if "SetProxy" in line]
        self.assertEqual([call.split("::")[1] for call in calls],
                         ['SetProxy("***") -> true', 'SetProxy("***") -> false',
                          'SetProxy("***") -> false'])
        own = [line for line in done.stderr.decode().splitlines() if "Tav_IsInvalid" not in line]
        self.assertNotIn("s3cret", "\n".join(own))


    def test_a_url_hides_its_password(self):
        port = self.server.port
        urls = {f"http://me:s3cret@127.0.0.1:{port}/text?a@b": f"http://***@127.0.0.1:{port}/text?a@b",
                f"http://s3cret@127.0.0.1:{port}/text": f"http://***@127.0.0.1:{port}/text",
                f"http://127.0.0.1:{port}/text/me@x": f"http://127.0.0.1:{port}/text/me@x",
                "http://me:s3/cret@host/": "***@host/", "ftp://me:s3cret@host/": "***@host/"}
        done = run("send", "--trace", "-", *(f'HTTP_REQUEST "{url}"' for url in urls))
        lines = done.stderr.decode().splitlines()
        shown = [line.split('"')[1] for line in lines if "::TavHTTPClient(" in line]
        self.assertEqual(shown, list(urls.values()))
        self.assertFalse([line for line in lines if "s3" in line or "cret" in line])

    def test_proxies_hide_their_passwords(self):
        if on_windows:
            self.skipTest("the system's functions leave no trace")
        for settings in ["me:s3cret@host:1", "http=a:1;https=http://me:s3;cret@host:1"]:
            done = run("send", "--trace", "-", "GET_PROXY_SETTINGS",
                       env={"TAVHOST_PROXY_SETTINGS": settings})
            self.assertEqual(done.stdout.decode(), f' ecode:0 proxy:"{settings}"\n')
            self.assertIn('WideCharToMultiByte(0, 0, "***", ', done.stderr.decode())
            self.assertNotIn("cret", done.stderr.decode())


class Proxies(Case):
    def setUp(self):
        self.proxy = Proxy()
        # Wine sends no whole URL to a proxy whose name is that of the server.
        self.where = f"{'localhost' if on_windows else '127.0.0.1'}:{self.proxy.port}"

    def tearDown(self):
        self.proxy.close()

    def test_requests_go_through(self):
        forms = []
        for form in ["{p}", "http://{p}", "http={p};https=127.0.0.1:1", "https=127.0.0.1:1;{p}",
                     "http://{p}/"]:
            forms.append('proxy:"%s"' % form.format(p=self.where))
        for _, reply in self.replies(["/text"], forms):
            self.assertResponse(reply, "grüße ✓")
        self.assertEqual(len(self.proxy.seen), len(forms))

    def test_what_a_library_would_cut_is_refused(self):
        for where in [f"{self.where}\\0", f"{self.where}\\r\\nX: y", f"http://a%00b@{self.where}",
                      f"http://{self.where}\\x01/"]:
            self.assertFails(self.request("/text", f'proxy:"{where}"'))
        self.assertEqual(self.proxy.seen, [])

    def test_empty_is_direct(self):
        self.assertResponse(self.request("/text", 'proxy:""'), "grüße ✓")
        self.assertEqual(self.proxy.seen, [])

    def test_the_last_one_given_counts(self):
        proxy = self.where
        self.assertFails(self.request("/text", f'proxy:"{proxy}" proxypw:"secret"'))
        self.assertFails(self.request("/text", f'proxy:"{proxy}" proxyuser:"me"'))
        self.assertEqual(self.proxy.seen, [])
        self.assertResponse(self.request("/text", f'proxy:"127.0.0.1:1" proxypw:"{proxy}"'),
                            "grüße ✓")

    def test_no_proxy_comes_from_the_environment(self):
        for name in ("http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"):
            reply = self.request("/text", env={name: f"http://{self.where}"})
            self.assertResponse(reply, "grüße ✓")
        self.assertEqual(self.proxy.seen, [])

    def test_hosts_that_want_no_proxy(self):
        """A proxy that is given is passed by for the hosts that `no_proxy` names, as curl does."""
        if on_windows:
            differs("there no_proxy says nothing")
            self.assertResponse(self.request("/text", f'proxy:"{self.where}"',
                                             env={"no_proxy": "127.0.0.1"}), "grüße ✓")
            self.assertEqual(len(self.proxy.seen), 1)
            return
        local = self.server.url.replace("127.0.0.1", "localhost") + "/text"
        for variable, hosts, url, is_direct in [
                ("no_proxy", "127.0.0.1", "/text", True),
                ("NO_PROXY", "127.0.0.1", "/text", True),
                ("no_proxy", "a.test, 127.0.0.1", "/text", True),
                ("no_proxy", "*", "/text", True),
                ("no_proxy", "localhost", local, True),
                ("no_proxy", "LocalHost", local, True),
                ("no_proxy", "", "/text", False),
                ("no_proxy", "localhost", "/text", False),
                ("no_proxy", "host", local, False),
                ("no_proxy", "27.0.0.1", "/text", False)]:
            with self.subTest(variable=variable, hosts=hosts, url=url):
                self.proxy.seen.clear()
                reply = self.request(url, f'proxy:"{self.where}"', env={variable: hosts})
                self.assertResponse(reply, "grüße ✓")
                self.assertEqual(len(self.proxy.seen), 0 if is_direct else 1)

    def test_a_tunnel_is_passed_by_too(self):
        if on_windows:
            self.skipTest("there no_proxy says nothing")
        for hosts, seen in (("127.0.0.1", 0), ("a.test", 1)):
            self.proxy.seen.clear()
            self.assertFails(self.request("https://127.0.0.1:1/", f'proxy:"{self.where}"',
                                          env={"no_proxy": hosts}))
            self.assertEqual(len(self.proxy.seen), seen)


class EndlessProxies(unittest.TestCase):
    """A tunnel that is refused at great length, or promised without end."""

    REFUSALS = [(b"HTTP/1.1 %s\r\n%s\r\n\r\n" % (status, framing), piece)
                for status in (b"407 Proxy Authentication Required", b"502 Bad Gateway", b"302 Found",
                               b"100 Continue")
                for framing, piece in ((b"Content-Length: 99999999999", b"x" * 10000),
                                       (b"Transfer-Encoding: chunked",
                                        b"1000\r\n" + b"x" * 4096 + b"\r\n"),
                                       (b"Connection: close", b"x" * 10000))]
    PROMISES = [(b"HTTP/1.1 200 OK\r\n", b"A: b\r\n", 0.01), (b"", b"H", 0.01)]

    def proxy(self, *how):
        proxy = EndlessProxy(*how)
        self.addCleanup(proxy.close)
        return proxy

    @staticmethod
    def request(proxy, times):
        return (f'HTTP_REQUEST "https://x.test/" proxy:"localhost:{proxy.port}" '
                f'timeouts:"{times};{times};{times};{times}"')

    def test_a_refusal_is_not_read_to_its_end(self):
        """Without a limit in time too."""
        for begin, piece in self.REFUSALS:
            with self.subTest(begin):
                proxy = self.proxy(begin, piece)
                self.assertEqual(send(self.request(proxy, 0), timeout=20), " ecode:1\n")
                self.assertLess(proxy.sent, 20_000_000)  # mostly in the system's buffers
                self.assertEqual(len(proxy.seen), 1)

    def test_a_promise_ends_by_the_time_of_the_attempt(self):
        for how in self.PROMISES:
            with self.subTest(how):
                proxy = self.proxy(*how)
                begin = time.monotonic()
                self.assertEqual(send(self.request(proxy, 300), timeout=20), " ecode:1\n")
                self.assertLess(time.monotonic() - begin, 5)
                self.assertEqual(len(proxy.seen), 1)

    def test_a_promise_ends_by_a_stop(self):
        if on_windows:
            self.skipTest("signals of POSIX systems")
        for how in self.PROMISES:
            with self.subTest(how):
                proxy = self.proxy(*how)
                with subprocess.Popen([*program, "run", "-e", self.request(proxy, 0)],
                                      stdin=subprocess.DEVNULL) as process:
                    self.addCleanup(process.kill)
                    self.assertTrue(proxy.talks.wait(30))
                    process.send_signal(signal.SIGINT)
                    self.assertEqual(process.wait(timeout=5), 130)


class ProxySettings(unittest.TestCase):
    """What the settings' text becomes. On Windows the settings are the registry's."""
    KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections"

    def settings(self, text):
        if not on_windows:
            return send("GET_PROXY_SETTINGS", env={"TAVHOST_PROXY_SETTINGS": text})
        # Its magic number, a counter, the flags (direct, by a proxy), then the proxy's text.
        data = struct.pack("<4I", 0x46, 1, 3, len(text)) + text.encode() + struct.pack("<2I", 0, 0)
        self.registry("add", self.KEY, "/v", "DefaultConnectionSettings", "/t", "REG_BINARY",
                      "/d", data.hex(), "/f")
        self.addCleanup(self.registry, "delete", self.KEY, "/v", "DefaultConnectionSettings", "/f")
        return send("GET_PROXY_SETTINGS")

    @staticmethod
    def registry(*arguments):
        subprocess.run([program[0], "reg", *arguments], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=60)

    def test_normalization(self):
        for text, wanted in [("host:80", "host:80"), ("A B", "A;B"), ("A;B", "A;B"),
                             ("X;Y Z", "X;Y Z;X;Y;Z"), ("A B\tC", "A;B\\tC;A B;C"),
                             ("A  B", "A;;B"), (" A", "A"), ("A ", "A;"),
                             ("A;B\tC", "A;B\\tC;A;B;C"), ("", "")]:
            with self.subTest(text):
                self.assertEqual(self.settings(text), f' ecode:0 proxy:"{wanted}"\n')

    def test_failure(self):
        if on_windows:
            self.skipTest("reading the proxy settings does not fail under Wine")
        self.assertEqual(self.settings("!"), " ecode:1\n")

    def test_longer_than_the_buffer(self):
        for length in [2046, 2047, 2048, 2049, 5000]:
            with self.subTest(length):
                # The conversion fills the buffer and leaves no NUL.
                self.assertEqual(self.settings("p" * length),
                                 ' ecode:0 proxy:"%s"\n' % ("p" * min(length, 2048)))

    def test_environment(self):
        if on_windows:
            self.skipTest("the environment has no say in the proxy settings")
        one, two = "http://one:8080/", "two:443"
        for env, wanted in [
                ({"http_proxy": one, "https_proxy": two, "no_proxy": "a,b"},
                 "http=http://one:8080;https=two:443"),
                ({"HTTPS_PROXY": two, "ALL_PROXY": one}, "https=two:443;http://one:8080"),
                # Whoever sends a request to a CGI program sets this one.
                ({"HTTP_PROXY": one}, ""),
                ({"HTTP_PROXY": one, "http_proxy": two}, "http=two:443"),
                ({"HTTPS_PROXY": one, "https_proxy": two}, "https=two:443"),
                ({"ALL_PROXY": one, "all_proxy": two}, "two:443"),
                ({"HTTPS_PROXY": one, "https_proxy": ""}, "")]:
            with self.subTest(env):
                self.assertEqual(send("GET_PROXY_SETTINGS", env={**env, "XDG_CURRENT_DESKTOP": ""}),
                                 f' ecode:0 proxy:"{wanted}"\n')

    def test_strings_are_freed_before_normalizing(self):
        if on_windows:
            self.skipTest("the system's functions leave no trace")
        done = run("send", "--trace", "-", "GET_PROXY_SETTINGS",
                   env={"TAVHOST_PROXY_SETTINGS": "A B"})
        names = [line.split("(")[0] for line in done.stderr.decode().splitlines()
                 if line.startswith(("WinHttp", "Wide", "GlobalFree"))]
        self.assertEqual(names, ["WinHttpGetIEProxyConfigForCurrentUser", "WideCharToMultiByte",
                                 "GlobalFree"])


@unittest.skipUnless(shutil.which("openssl"), "openssl makes the certificates")
class Tls(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if on_windows:
            raise unittest.SkipTest("the test authority is not among the system's certificates")
        cls.folder = tempfile.TemporaryDirectory()
        certificates.make(cls.folder.name)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cls.path("server.pem"), cls.path("server.key"))
        cls.server = Server(tls=context)
        cls.plain = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        cls.plain.close()
        cls.folder.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.folder.name, name)

    def request(self, url, parameters=""):
        return send(f'HTTP_REQUEST "{url}" {parameters}',
                    env={"SSL_CERT_FILE": self.path("ca.pem")})

    def test_trusted(self):
        self.assertIn('response:"grüße ✓"', self.request(self.server.url + "/text"))

    def test_unknown_authority(self):
        self.assertEqual(send(f'HTTP_REQUEST "{self.server.url}/text"'), " ecode:1\n")

    def test_the_end_is_said(self):
        """Anybody between can end a connection, but only the server can say that it ends."""
        self.assertIn('response:"to the end"', self.request(self.server.url + "/said-goodbye"))
        self.assertEqual(self.request(self.server.url + "/until-close"), " ecode:1\n")
        # With a length, or chunks, the answer itself tells.
        self.assertIn('response:"hello world"', self.request(self.server.url + "/chunked"))

    def test_no_status_line_takes_the_place_of_the_end(self):
        self.assertEqual(self.request(self.server.url + "/claims-http-2"), " ecode:1\n")

    def test_the_end_of_one_connection_is_not_that_of_the_next(self):
        """Under TLS 1.2 a new connection is likely to lie where the last one was."""
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.path("server.pem"), self.path("server.key"))
        context.maximum_version = ssl.TLSVersion.TLSv1_2
        server = Server(tls=context)
        self.addCleanup(server.close)
        pair = [f'HTTP_REQUEST "{server.url}{path}"'
                for path in ("/goodbye-behind-a-length", "/until-close")]
        lines = send(*pair * 25, env={"SSL_CERT_FILE": self.path("ca.pem")}).splitlines()
        for whole, cut in zip(lines[::2], lines[1::2]):
            self.assertIn('response:"whole"', whole)
            self.assertEqual(cut, " ecode:1")

    def test_an_empty_name_of_authorities_is_none(self):
        """The system's authorities then decide; they do not know the test's."""
        before = self.server.distrusted
        self.assertEqual(send(f'HTTP_REQUEST "{self.server.url}/text"', env={"SSL_CERT_FILE": ""}),
                         " ecode:1\n")
        waiting.until(lambda: self.server.distrusted == before + 1, "the client says why")

    def test_wrong_host(self):
        self.assertEqual(self.request(f"https://localhost:{self.server.port}/text"), " ecode:1\n")

    def test_never_back_to_http(self):
        self.assertEqual(self.request(f"{self.server.url}/to?{self.plain.url}/text"), " ecode:1\n")
        self.assertEqual(self.plain.count("/text"), 0)
        self.assertIn('response:"grüße ✓"',
                      self.request(f"{self.plain.url}/to?{self.server.url}/text"))

    def test_through_a_proxy(self):
        proxy = Proxy()
        reply = self.request(self.server.url + "/text", f'proxy:"127.0.0.1:{proxy.port}"')
        self.assertIn('response:"grüße ✓"', reply)
        self.assertTrue(proxy.seen[0].startswith(b"CONNECT "))
        proxy.close()


def main():
    global program, on_windows
    parser = argparse.ArgumentParser()
    parser.add_argument("--tavhost")
    parser.add_argument("--wine", action="store_true")
    options, rest = parser.parse_known_args()
    folder = "build-windows/bin/tavhost.exe" if options.wine else "build/bin/tavhost"
    path = options.tavhost or os.path.join(ROOT, folder)
    on_windows = options.wine
    with wine.Wine(path) if options.wine else wine.Nothing() as machine:
        program = machine.command([path]) if machine else [path]
        os.environ.update(machine.environment() if machine else {})
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False).result
    for what in [*sorted(set(differences)), *sorted({reason for _, reason in result.skipped})]:
        print(f"different here: {what}")
    sys.exit(not result.wasSuccessful())


if __name__ == "__main__":
    main()
