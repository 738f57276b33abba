"""Stand-in for the Halyard toolkit: same calls, same result files, no real models."""
from importlib.metadata import version

from halyard.client import Halyard

__all__ = ["Halyard"]
__version__ = version("halyard")
