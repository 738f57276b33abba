import { type ComponentType, lazy, type ReactNode, Suspense } from 'react';
import { Navigate, Outlet, type RouteObject, useRoutes } from 'react-router';
import { AuthGuard } from './AuthGuard';
import { SplashPage } from './SplashPage';
import { taskRoute, taskWindowLabel, VISUALIZATION_ROUTE } from '../shared/windowOpeners';
import { TASK_TYPES, type TaskType } from '../shared/vocabulary';
import { BusyOverlay } from '../shared/widgets/BusyOverlay';

// Each window loads the code of its own pages only: the entry script holds the splash page and the
// app's frame, every page below comes as a chunk of its own (with chunks shared between pages),
// fetched when its route is first shown. So a task window parses none of the model tree or the
// login page, and only the visualization window parses the charting library.
function page<Name extends string>(
  load: () => Promise<Record<Name, ComponentType>>,
  name: Name,
): ReactNode {
  const Page = lazy(async (): Promise<{ default: ComponentType }> => ({
    default: (await load())[name],
  }));
  return (
    <Suspense fallback={<BusyOverlay open reach="surface" />}>
      <Page />
    </Suspense>
  );
}

// Every task folder's page, found by its name: task T's folder holds "<Label>Page.tsx" exporting
// "<Label>Page", Label being T's window label. A new task's page needs no line here.
const taskPageModules = import.meta.glob<Record<string, ComponentType>>('../tasks/*/*Page.tsx');

function taskPage(task: TaskType): ReactNode {
  const name = `${taskWindowLabel(task)}Page`;
  const load = taskPageModules[`../tasks/${task}/${name}.tsx`];
  if (load === undefined) throw new Error(`The ${task} task has no page ${name}`);
  return page(load, name);
}

// Task windows and the visualization window get their own branches beside "/main", so they
// never show the main frame with its navigation rail and model tree.
export const appRoutes: RouteObject[] = [
  { path: '/', element: <SplashPage /> },
  { path: '/login', element: page(() => import('../workspace/login/LoginPage'), 'LoginPage') },
  {
    path: '/main',
    element: <AuthGuard>{page(() => import('../screens/MainScreen'), 'MainRoute')}</AuthGuard>,
    children: [
      {
        path: '/main/guide',
        element: page(() => import('../screens/welcome/WelcomePage'), 'WelcomePage'),
      },
      {
        path: '/main/list',
        element: page(() => import('../screens/modelDetail/ModelPage'), 'ModelPage'),
      },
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
      element: taskPage(task),
    })),
  },
  {
    path: VISUALIZATION_ROUTE,
    element: (
      <AuthGuard>
        {page(() => import('../screens/visualization/VisualizationPage'), 'VisualizationPage')}
      </AuthGuard>
    ),
  },
  // No screen links outside the table; an unknown address starts over at the splash page.
  { path: '*', element: <Navigate to="/" replace /> },
];

/**
 * The page of the window's address. The app renders it inside a plain browser router: the data
 * router's loaders, actions and fetchers are not used, and they would add a fifth to the script
 * every window parses first.
 */
export function AppRoutes() {
  return useRoutes(appRoutes);
}
