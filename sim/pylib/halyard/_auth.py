"""Sign-in against the account service, as every toolkit session does first."""
import json
import os
import urllib.error
import urllib.parse
import urllib.request

from halyard.exceptions import AuthenticationError


def sign_in(email, password):
    base = os.environ.get("HALYARD_SIM_ACCOUNT_URL")
    if not base:
        raise AuthenticationError(
            "No account service configured: HALYARD_SIM_ACCOUNT_URL is not set.")
    if not isinstance(email, str) or not isinstance(password, str):
        raise AuthenticationError("email and password must be text.")
    url = base.rstrip("/") + "/api/v3/auth/login"
    body = urllib.parse.urlencode({"username": email, "password": password}).encode()
    request = urllib.request.Request(
        url, data=body, method="POST",
        headers={"Content-Type": "application/x-www-form-urlencoded"})
    try:
        with urllib.request.urlopen(request, timeout=30):
            pass
    except urllib.error.HTTPError as e:
        raise AuthenticationError(_message(e) or f"Sign-in refused (HTTP {e.code}).") from None
    except (urllib.error.URLError, OSError) as e:
        raise AuthenticationError(f"Cannot reach the account service at {base}: {e}") from None


def _message(error):
    try:
        message = json.loads(error.read().decode("utf-8")).get("message")
    except (ValueError, AttributeError, OSError):
        return None
    return message if isinstance(message, str) else None
