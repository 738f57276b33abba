#!/usr/bin/python3
"""Stand-in for the toolkit's account gateway: answers the login request.

Accounts come from the configuration file (see config.json); nothing is built in.
"""
import argparse
import hmac
import json
import os
import secrets
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOGIN_PATH = "/api/v3/auth/login"
HEALTH_PATH = "/api/v3/health"
MAX_BODY = 64 * 1024


def load_accounts(path):
    with open(path, encoding="utf-8") as f:
        accounts = json.load(f).get("accounts")
    if not isinstance(accounts, list) or not all(
            isinstance(a, dict) and isinstance(a.get("email"), str)
            and isinstance(a.get("password"), str) and a["password"] for a in accounts):
        raise ValueError(f"{path}: \"accounts\" must be a list of {{email, password}} records")
    return {a["email"].lower(): a for a in accounts}


class LoginHandler(BaseHTTPRequestHandler):
    server_version = "HalyardAccounts/1.0"
    accounts = {}

    def do_GET(self):
        if urllib.parse.urlsplit(self.path).path == HEALTH_PATH:
            self._reply(200, {"status": "ok"})
        else:
            self._reply(404, {"message": "Not found."})

    def do_POST(self):
        if urllib.parse.urlsplit(self.path).path != LOGIN_PATH:
            self._reply(404, {"message": "Not found."})
            return
        content_type = self.headers.get("Content-Type", "").split(";")[0].strip().lower()
        if content_type != "application/x-www-form-urlencoded":
            self._reply(415, {"message": "Send the login form as application/x-www-form-urlencoded."})
            return
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if not 0 <= length <= MAX_BODY:
            self._reply(400, {"message": "Invalid request body."})
            return
        try:
            form = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8"),
                                         keep_blank_values=True)
        except UnicodeDecodeError:
            self._reply(400, {"message": "Invalid request body."})
            return
        username = form.get("username", [""])[0]
        password = form.get("password", [""])[0]
        if not username or not password:
            self._reply(400, {"message": "Email and password are required."})
            return
        account = self.accounts.get(username.lower())
        # Compare against a dummy when the account is unknown so both refusals take as long.
        expected = account["password"] if account else secrets.token_hex(16)
        if not hmac.compare_digest(expected.encode(), password.encode()) or account is None:
            self._reply(401, {"message": "Invalid email or password."})
            return
        if account.get("disabled"):
            self._reply(403, {"message": "This account has been deactivated."})
            return
        self._reply(200, {
            "access_token": secrets.token_urlsafe(32),
            "refresh_token": secrets.token_urlsafe(32),
            "token_type": "bearer",
            "expires_in": 3600,
            "email": account["email"],
        })

    def _reply(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True, help="JSON file with an \"accounts\" list")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--port-file", help="where to write the port once listening")
    args = parser.parse_args()
    LoginHandler.accounts = load_accounts(args.config)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), LoginHandler)
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"{server.server_address[1]}\n")
        os.replace(tmp, args.port_file)
    print(f"account service on 127.0.0.1:{server.server_address[1]}", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
