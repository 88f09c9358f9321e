#include "platform/io/Log.h"

int main() {
    pf::Log::info("rcsim: starting");
    return 0;
}
