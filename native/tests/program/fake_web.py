#!/usr/bin/env python3
"""The static-data CDN and the web service as the end-to-end tests need them.

usage: fake_web.py <cdn-port> <service-port> <cdn-fixture-dir>

The CDN serves the fixture files: /api/versions.json, the four French data
files under /cdn/<version>/data/fr_FR/, and one picture for every image path.
The web service knows nobody: every request is answered 404 with an error
text, so the page falls back on what the client and the example builds give.
Both answer cross-origin requests from the page.
"""
import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

DATA_FILES = {"champion.json", "runesReforged.json", "item.json", "summoner.json"}


class Handler(BaseHTTPRequestHandler):
    fixtures: Path = Path(".")
    is_cdn = False

    def log_message(self, *args):
        pass

    def answer(self, status, body, media_type):
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "content-type")
        self.send_header("Content-Type", media_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_OPTIONS(self):
        self.answer(204, b"", "text/plain")

    def do_GET(self):
        path = self.path.split("?")[0]
        name = path.rsplit("/", 1)[-1]
        if self.is_cdn and path == "/api/versions.json":
            return self.answer(200, (self.fixtures / "versions.json").read_bytes(), "application/json")
        if self.is_cdn and "/data/fr_FR/" in path and name in DATA_FILES:
            return self.answer(200, (self.fixtures / name).read_bytes(), "application/json")
        if self.is_cdn and name.endswith(".png"):
            return self.answer(200, (self.fixtures / "icon.png").read_bytes(), "image/png")
        self.answer(404, json.dumps({"error": "introuvable"}).encode(), "application/json")

    do_POST = do_GET


def serve(port, is_cdn, fixtures):
    handler = type("Bound", (Handler,), {"is_cdn": is_cdn, "fixtures": fixtures})
    server = ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()


if __name__ == "__main__":
    cdn_port, service_port, fixtures = int(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
    serve(cdn_port, True, fixtures)
    serve(service_port, False, fixtures)
    print("ready", flush=True)
    threading.Event().wait()
