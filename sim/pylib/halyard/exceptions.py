class HalyardError(Exception):
    """Base of the toolkit's own failures."""


class AuthenticationError(HalyardError):
    pass


class DatasetError(HalyardError):
    pass


class CompressionError(HalyardError):
    pass


class ConversionError(HalyardError):
    pass


class BenchmarkError(HalyardError):
    pass
