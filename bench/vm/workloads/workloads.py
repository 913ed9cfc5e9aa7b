# The same workloads for python3: python3 workloads.py <name>
import sys


def loop():
    s = 0
    for i in range(1, 10**8 + 1):
        s += i
    return s


def fib():
    def f(n):
        return n if n < 2 else f(n - 1) + f(n - 2)
    return f(32)


def array():
    t = [0] * (5 * 10**6 + 1)
    for i in range(1, 5 * 10**6 + 1):
        t[i] = i
    s = 0
    for _ in range(10):
        for i in range(1, 5 * 10**6 + 1):
            s += t[i]
    return s


def string_keys():
    t = {}
    for i in range(10**6):
        t["key" + str(i % 1000)] = i
    return t["key999"]


def abs_calls():
    r = 0
    for i in range(1, 10**7 + 1):
        r = abs(i)
    return r


def strlen():
    r = 0
    s = "seven!!"
    for _ in range(10**7):
        r = len(s)
    return r


work = {"loop": loop, "fib": fib, "array": array, "string_keys": string_keys,
        "abs": abs_calls, "strlen": strlen}
print(work[sys.argv[1]]())
