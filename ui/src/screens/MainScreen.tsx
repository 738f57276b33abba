// The main window's screen: the frame with the model tree beside the page of the route.

import { MainFrame } from './frame/MainFrame';
import { ModelTree } from './modelTree/ModelTree';

export function MainScreen() {
  return <MainFrame sidePanel={<ModelTree />} />;
}
