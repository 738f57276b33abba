from halyard import _auth
from halyard._calls import recorded, unchecked
from halyard._run import log
from halyard.benchmarker import Benchmarker
from halyard.compressor import Compressor
from halyard.converter import Converter
from halyard.trainer import Trainer


class Halyard:
    """A signed-in toolkit session; the entry point of every script."""

    @recorded("Halyard")
    def __init__(self, email, password):
        _auth.sign_in(email, password)
        self.email = email
        log(f"Signed in as {email}.")

    @recorded("Halyard.trainer", unchecked(Trainer))
    def trainer(self, task):
        return Trainer(task)

    @recorded("Halyard.compressor_v2", unchecked(Compressor))
    def compressor_v2(self):
        return Compressor()

    @recorded("Halyard.converter_v2", unchecked(Converter))
    def converter_v2(self):
        return Converter()

    @recorded("Halyard.benchmarker_v2", unchecked(Benchmarker))
    def benchmarker_v2(self):
        return Benchmarker()
