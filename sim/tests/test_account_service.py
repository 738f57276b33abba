"""The account service stand-in answers the app's login request."""
import json
import unittest
import urllib.error
import urllib.parse
import urllib.request

from support import AccountService

ACCOUNTS = [
    {"email": "demo@halyard.test", "password": "s3cret pw&="},
    {"email": "first+tag@halyard.test", "password": "tagged"},
    {"email": "gone@halyard.test", "password": "gone-pw", "disabled": True},
]
FORM = "application/x-www-form-urlencoded"


class AccountServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = AccountService(ACCOUNTS)

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def post(self, body, content_type=FORM, path="/api/v3/auth/login"):
        request = urllib.request.Request(self.service.url + path, data=body.encode(),
                                         method="POST", headers={"Content-Type": content_type})
        try:
            with urllib.request.urlopen(request) as answer:
                return answer.status, json.load(answer)
        except urllib.error.HTTPError as e:
            return e.code, json.load(e)

    def test_login_answers(self):
        form = urllib.parse.urlencode
        cases = [
            ("right password", form({"username": "demo@halyard.test", "password": "s3cret pw&="}),
             FORM, 200, None),
            ("e-mail in other case", form({"username": "Demo@Halyard.test",
                                           "password": "s3cret pw&="}), FORM, 200, None),
            ("plus sign percent-encoded", form({"username": "first+tag@halyard.test",
                                                "password": "tagged"}), FORM, 200, None),
            ("wrong password", form({"username": "demo@halyard.test", "password": "s3cret"}),
             FORM, 401, "Invalid email or password."),
            ("unknown account", form({"username": "who@halyard.test", "password": "x"}),
             FORM, 401, "Invalid email or password."),
            ("deactivated account", form({"username": "gone@halyard.test",
                                          "password": "gone-pw"}),
             FORM, 403, "This account has been deactivated."),
            ("missing password", form({"username": "demo@halyard.test"}), FORM, 400,
             "Email and password are required."),
            ("JSON body", json.dumps({"username": "demo@halyard.test", "password": "s3cret pw&="}),
             "application/json", 415,
             "Send the login form as application/x-www-form-urlencoded."),
        ]
        for what, body, content_type, status, message in cases:
            with self.subTest(what):
                got_status, answer = self.post(body, content_type)
                self.assertEqual(got_status, status)
                if message is None:
                    self.assertTrue(answer["access_token"])
                else:
                    self.assertEqual(answer["message"], message)

    def test_other_paths_are_not_found(self):
        status, answer = self.post("username=a&password=b", path="/api/v2/auth/login")
        self.assertEqual(status, 404)
        self.assertIn("message", answer)


if __name__ == "__main__":
    unittest.main()
