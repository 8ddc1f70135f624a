#!/usr/bin/env python3
"""A loopback HTTP server for the end-to-end tests of zarvo-realtime.

usage: realtime_server.py ROUTES LOG

Serves on 127.0.0.1, on a free port that it prints as its first line of
standard output. ROUTES is a JSON object: for each request path (query
included, as sent) a list of answers given in turn (the last one again once
the list is used up), each {"status": 200, "type": "text/csv", "body": "...",
"delay": seconds before the answer, "cut": true to send half the body
under a longer Content-Length and close}. Any other path is a 404. Every
request is appended to LOG as one JSON line: the path, its query decoded and
the user agent. The server ends when its standard input closes (the test
that started it goes), and after two minutes whatever happens.
"""
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse


def main():
    routes = json.load(open(sys.argv[1], encoding="utf-8"))
    log = open(sys.argv[2], "a", encoding="utf-8")
    hits = {}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            try:
                self.answer()
            except (BrokenPipeError, ConnectionResetError):
                pass  # the client gave up (a time-out): nothing to say

        def answer(self):
            url = urllib.parse.urlsplit(self.path)
            with lock:
                log.write(json.dumps({"path": self.path,
                                      "query": urllib.parse.parse_qs(url.query),
                                      "agent": self.headers.get("User-Agent", "")}) + "\n")
                log.flush()
                answers = routes.get(self.path)
                n = hits.get(self.path, 0)
                hits[self.path] = n + 1
            if not answers:
                answers = [{"status": 404, "type": "text/plain", "body": "not found"}]
            a = answers[min(n, len(answers) - 1)]
            time.sleep(a.get("delay", 0))
            body = a.get("body", "").encode("utf-8")
            self.send_response(a.get("status", 200))
            self.send_header("Content-Type", a.get("type", "text/csv; charset=utf-8"))
            if a.get("cut"):
                self.send_header("Content-Length", str(len(body) + 1000))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)

    def end_when_input_closes():
        sys.stdin.read()
        os._exit(0)

    def end_after_two_minutes():
        time.sleep(120)
        os._exit(0)

    threading.Thread(target=end_when_input_closes, daemon=True).start()
    threading.Thread(target=end_after_two_minutes, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
