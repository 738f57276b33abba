from halyard._calls import keeps_arguments


class Transform:
    @keeps_arguments
    def __init__(self):
        pass


class Resize(Transform):
    @keeps_arguments
    def __init__(self, size=None):
        self.size = size


class ToTensor(Transform):
    pass


class Normalize(Transform):
    @keeps_arguments
    def __init__(self, mean=(0.485, 0.456, 0.406), std=(0.229, 0.224, 0.225)):
        self.mean = mean
        self.std = std
