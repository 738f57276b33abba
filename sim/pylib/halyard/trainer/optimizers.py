"""Optimizers the trainer accepts, by the names the training form offers."""
from halyard._calls import keeps_arguments


class Optimizer:
    default_lr = 1e-3

    @keeps_arguments
    def __init__(self, lr=None):
        if lr is None:
            lr = self.default_lr
        if isinstance(lr, bool) or not isinstance(lr, (int, float)) or not 0 < lr <= 1:
            raise ValueError(f"{type(self).__name__}: lr must be a number in (0, 1], not {lr!r}")
        self.lr = lr

    @property
    def name(self):
        return type(self).__name__


class Adadelta(Optimizer):
    default_lr = 1.0


class Adagrad(Optimizer):
    default_lr = 1e-2


class Adam(Optimizer):
    pass


class Adamax(Optimizer):
    default_lr = 2e-3


class AdamW(Optimizer):
    pass


class RMSprop(Optimizer):
    default_lr = 1e-2


class SGD(Optimizer):
    default_lr = 1e-2
