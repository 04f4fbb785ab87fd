"""Fetches the top lines of every message with poplib, keeping them all, and prints the
time from the connection to the end of QUIT and the peak memory of the process."""

import poplib
import resource
import sys
import time

host, port, user, password, lines = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
start = time.perf_counter()
cpu0 = time.process_time()
pop = poplib.POP3(host, port)
pop.user(user)
pop.pass_(password)
count, _ = pop.stat()
kept = [pop.top(n, lines)[1] for n in range(1, count + 1)]
pop.quit()
elapsed = time.perf_counter() - start
cpu = time.process_time() - cpu0
print("%d %.6f %d %.6f" % (len(kept), elapsed, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, cpu))
