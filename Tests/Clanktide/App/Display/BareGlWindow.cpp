// The start-up yardstick: a bare toolkit program that opens one OpenGL window, draws one frame and says so.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(1920, 1200);
    window.show();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&window)) return 1;
    context.functions()->glClearColor(0, 0, 0, 1);
    context.functions()->glClear(GL_COLOR_BUFFER_BIT);
    context.swapBuffers(&window);
    std::printf("READY window=%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return application.exec();
}
