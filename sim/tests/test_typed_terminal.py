"""typed_terminal.py: text typed into an interactive bash as the server's terminals get it."""
import json
import os
import subprocess
import tempfile
import unittest

from support import SIM

TYPED_TERMINAL = os.path.join(SIM, "typed_terminal.py")


class TypedTerminalTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.folder = tmp.name
        self.log = os.path.join(tmp.name, "calls.jsonl")

    def type_text(self, text, timeout=30):
        env = {
            "PATH": f"{SIM}/bin:/usr/bin:/bin",
            "PYTHONPATH": os.path.join(SIM, "pylib"),
            "PYTHONDONTWRITEBYTECODE": "1",
            "HOME": self.folder,
            "LANG": "C.UTF-8",
            "HALYARD_SIM_CALL_LOG": self.log,
            "HALYARD_SIM_DRY_RUN": "1",
        }
        return subprocess.run(["/usr/bin/python3", TYPED_TERMINAL, "--timeout", str(timeout)],
                              input=text.encode(), capture_output=True, cwd=self.folder, env=env,
                              timeout=timeout + 30)

    def calls(self):
        with open(self.log, encoding="ascii") as f:
            return [json.loads(line) for line in f]

    def test_a_here_document_reaches_the_toolkit_and_the_shell_expands_nothing(self):
        result = self.type_text(
            "python - <<'EOF'\n"
            "from halyard import Halyard\n"
            'Halyard(email="$(touch made) `touch made` \\"\\u00e9", password="p")\n'
            "EOF\n")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(self.calls()[0]["arguments"]["email"], '$(touch made) `touch made` "é')
        self.assertFalse(os.path.exists(os.path.join(self.folder, "made")))

    def test_a_here_document_left_open_runs_past_the_time_limit(self):
        result = self.type_text("python - <<'EOF'\nprint(1)\n", timeout=3)
        self.assertEqual(result.returncode, 2)
        self.assertFalse(os.path.exists(self.log))

    def test_a_typed_tab_never_reaches_the_here_document(self):
        # Like the server's terminals: bash takes a typed TAB as a completion request, which is
        # why the app types spaces where a template indents with a tab.
        result = self.type_text("python - <<'EOF'\nprint('tab:' + repr('\tx'))\nEOF\n")
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"tab:'x'", result.stdout)


if __name__ == "__main__":
    unittest.main()
