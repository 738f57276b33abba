from halyard import _auth
from halyard._run import log
from halyard.benchmarker import Benchmarker
from halyard.compressor import Compressor
from halyard.converter import Converter
from halyard.trainer import Trainer


class Halyard:
    """A signed-in toolkit session; the entry point of every script."""

    def __init__(self, email, password):
        _auth.sign_in(email, password)
        self.email = email
        log(f"Signed in as {email}.")

    def trainer(self, task):
        return Trainer(task)

    def compressor_v2(self):
        return Compressor()

    def converter_v2(self):
        return Converter()

    def benchmarker_v2(self):
        return Benchmarker()
