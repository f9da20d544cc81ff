/* The floor of a tool call: a whole process that reads 2 KB and writes 2 KB.
 *   zandrel-bench-copy2k INPUT OUTPUT */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    char data[2048];
    if (argc != 3)
        return 2;
    int in = open(argv[1], O_RDONLY);
    if (in < 0 || read(in, data, sizeof data) != (ssize_t)sizeof data)
        return 1;
    close(in);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || write(out, data, sizeof data) != (ssize_t)sizeof data)
        return 1;
    return close(out) == 0 ? 0 : 1;
}
