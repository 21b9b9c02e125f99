import { Component, type ErrorInfo, type ReactNode } from 'react';
import { crashDetail } from './crashDetail';
import { CrashScreen } from './CrashScreen';

interface State {
  detail: string | null;
}

/** A failure while drawing the interface replaces everything with the crash screen. */
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { detail: null };

  static getDerivedStateFromError(error: unknown): State {
    return { detail: crashDetail(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Editor crashed', error, info.componentStack);
    this.setState({ detail: crashDetail(error, info.componentStack) });
  }

  render() {
    return this.state.detail !== null ? <CrashScreen detail={this.state.detail} /> : this.props.children;
  }
}
