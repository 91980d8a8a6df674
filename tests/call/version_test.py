"""CheckLatestVersion against a real TLS server on loopback, through the
real network gate (certificates made by openssl for this run)."""
import http.server
import json
import os
import ssl
import subprocess
import tempfile
import threading
import unittest

from harness import CallTest

HOST = "update.test"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_pki(folder):
    """A root CA and a leaf for update.test and 127.0.0.1; a second,
    untrusted root."""
    with open(os.path.join(folder, "leaf.ext"), "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:%s,IP:127.0.0.1\n" % HOST)
    for ca in ("root", "other"):
        openssl("req", "-x509", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj", "/CN=Test " + ca,
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign",
                cwd=folder)
    openssl("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "leaf.key", "-out", "leaf.csr", "-subj", "/CN=" + HOST, cwd=folder)
    openssl("x509", "-req", "-in", "leaf.csr", "-CA", "root.pem", "-CAkey", "root.key", "-CAcreateserial",
            "-out", "leaf.pem", "-days", "2", "-extfile", "leaf.ext", cwd=folder)


class Server:
    """HTTPS on 127.0.0.1; answers each request with self.reply."""

    def __init__(self, folder):
        self.reply = (200, b"{}", {})
        self.requests = []
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                outer.requests.append((self.path, self.headers.get("User-Agent")))
                status, body, headers = outer.reply
                self.send_response(status)
                for k, v in headers.items():
                    self.send_header(k, v)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(folder, "leaf.pem"), os.path.join(folder, "leaf.key"))
        self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class VersionTest(CallTest):
    @classmethod
    def setUpClass(cls):
        cls.pki = tempfile.mkdtemp(prefix="ordavix-pki-")
        make_pki(cls.pki)
        cls.server = Server(cls.pki)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        subprocess.run(["rm", "-rf", cls.pki])

    def check(self, ca="root.pem", host=HOST):
        port = self.server.port
        run = self.call("--update-url", "https://%s:%d" % (host, port), "--ca", os.path.join(self.pki, ca),
                        "--resolve", "%s:%d:127.0.0.1" % (host, port), "CheckLatestVersion")
        self.assertEqual(run.code, 0, run.stderr)
        return run.result("CheckLatestVersion")["result"]

    def audit(self):
        path = os.path.join(self.home, ".ordavix", "audit.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [json.loads(l) for l in f]

    def test_the_latest_version_is_read_through_the_gate(self):
        self.server.reply = (200, b'{"version": "1.2.0", "notes": "x"}', {"Content-Type": "application/json"})
        self.server.requests.clear()
        self.assertEqual(self.check(), "1.2.0")
        self.assertEqual(self.server.requests, [("/api/version", "Ordavix")])
        events = self.audit()
        self.assertEqual([(e["event"], e["url"], e["category"], e["method"]) for e in events],
                         [("net.request", "https://%s:%d/api/version" % (HOST, self.server.port), "update-check",
                           "GET")])

    def test_any_other_answer_gives_an_empty_version(self):
        for reply in [(200, b"{}", {}), (200, b"not json", {}), (200, b"", {}), (200, b'{"version": 5}', {}),
                      (200, b'["1.2.0"]', {}), (404, b'{"version": "9.9.9"}', {}),
                      (500, b'{"version": "9.9.9"}', {})]:
            with self.subTest(reply=reply):
                self.server.reply = reply
                self.assertEqual(self.check(), "")

    def test_an_untrusted_certificate_gives_an_empty_version(self):
        self.server.reply = (200, b'{"version": "1.2.0"}', {})
        self.assertEqual(self.check(ca="other.pem"), "")

    def test_a_host_outside_the_allow_list_is_refused_and_audited(self):
        self.server.reply = (200, b'{"version": "1.2.0"}', {})
        self.env["ORDAVIX_ALLOWED_HOSTS"] = "updates.example"
        self.server.requests.clear()
        self.assertEqual(self.check(), "")
        self.assertEqual(self.server.requests, [])
        self.assertEqual([(e["event"], e["reason"]) for e in self.audit()], [("net.blocked", "host")])

    def test_a_redirect_off_the_allow_list_is_refused(self):
        self.server.reply = (302, b"", {"Location": "https://evil.test:%d/api/version" % self.server.port})
        self.assertEqual(self.check(), "")
        self.assertEqual([e["event"] for e in self.audit()], ["net.request", "net.blocked", "net.redirect_blocked"])


if __name__ == "__main__":
    unittest.main()
