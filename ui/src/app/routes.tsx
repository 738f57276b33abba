import { Navigate, Outlet, type RouteObject } from 'react-router';
import { AuthGuard } from './AuthGuard';
import { SplashPage } from './SplashPage';
import { taskRoute, VISUALIZATION_ROUTE } from '../shared/windowOpeners';
import { lazy, type ReactNode, Suspense } from 'react';
import { TASK_TYPES, type TaskType } from '../shared/vocabulary';
import { LoginPage } from '../workspace/login/LoginPage';
import { MainScreen } from '../screens/MainScreen';
import { ModelPage } from '../screens/modelDetail/ModelPage';
import { BusyOverlay } from '../shared/widgets/BusyOverlay';
import { WelcomePage } from '../screens/welcome/WelcomePage';
import { BenchmarkPage } from '../tasks/benchmark/BenchmarkPage';
import { CompressPage } from '../tasks/compress/CompressPage';
import { ConvertPage } from '../tasks/convert/ConvertPage';
import { RetrainPage } from '../tasks/retrain/RetrainPage';
import { TrainPage } from '../tasks/train/TrainPage';

// The charting library is the largest part of the bundle and only this window draws charts, so its
// page comes as a chunk of its own that no other window loads.
const VisualizationPage = lazy(() =>
  import('../screens/visualization/VisualizationPage').then((page) => ({
    default: page.VisualizationPage,
  })),
);

const taskPages: { [T in TaskType]: ReactNode } = {
  train: <TrainPage />,
  retrain: <RetrainPage />,
  compress: <CompressPage />,
  convert: <ConvertPage />,
  benchmark: <BenchmarkPage />,
};

// Task windows and the visualization window get their own branches beside "/main", so they
// never show the main frame with its navigation rail and model tree.
export const appRoutes: RouteObject[] = [
  { path: '/', element: <SplashPage /> },
  { path: '/login', element: <LoginPage /> },
  {
    path: '/main',
    element: (
      <AuthGuard>
        <MainScreen />
      </AuthGuard>
    ),
    children: [
      { path: '/main/guide', element: <WelcomePage /> },
      { path: '/main/list', element: <ModelPage /> },
    ],
  },
  {
    path: '/main/examplecode',
    element: (
      <AuthGuard>
        <Outlet />
      </AuthGuard>
    ),
    children: TASK_TYPES.map((task) => ({
      path: taskRoute(task),
      element: taskPages[task],
    })),
  },
  {
    path: VISUALIZATION_ROUTE,
    element: (
      <AuthGuard>
        <Suspense fallback={<BusyOverlay open reach="surface" />}>
          <VisualizationPage />
        </Suspense>
      </AuthGuard>
    ),
  },
  // No screen links outside the table; an unknown address starts over at the splash page.
  { path: '*', element: <Navigate to="/" replace /> },
];
